// What the vendor's loader needs of a fixed-version runtime folder: the
// runtime library is enough, the browser program beside it is not looked
// for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/system/temp_dir.h"
#include "support/system/test_constants.h"
#include "support/web_view/standin_webview2.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/window_driver.h"

TEST(LauncherRuntimeFolder, ARuntimeFolderWithoutTheBrowserProgramStillLoads) {
  InstallationOptions layout;
  layout.private_runtime = RuntimeFolder::WithoutBrowser;
  LocalStart start(layout);
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const std::wstring runtime_dir = start.installation.directory() + L"\\webview2";
  // Checks the layout before relying on it: were the browser program present, a successful load
  // would say nothing about a folder without it.
  ASSERT_EQ(GetFileAttributesW((runtime_dir + L"\\" + STANDIN_BROWSER_PROGRAM).c_str()), INVALID_FILE_ATTRIBUTES);
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr) << to_text(run.trace());
  EXPECT_TRUE(has_call(run.trace(), "CreateWebViewEnvironmentWithOptionsInternal")) << "through the vendor's loader";
  // The whole list of runtime calls is compared, so a second load, or one from another folder,
  // fails as well.
  const std::vector<TraceCall> expected_runtime = {TraceCall{"runtime", {traced(runtime_dir)}}};
  EXPECT_EQ(calls_named(run.trace(), {"runtime"}), expected_runtime);
  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  // The server's own starting line is all the error text there is: the launcher reported nothing
  // about the absent program.
  EXPECT_EQ(end.error_text, run.server_line());
}

// Since runtime 150 an elevated host's WEBVIEW2_* variables are ignored by
// the runtime. The pinned loader reads WEBVIEW2_BROWSER_EXECUTABLE_FOLDER,
// and WEBVIEW2_USER_DATA_FOLDER too, in the launcher's own process and hands
// the runtime what they name: an elevated launcher still runs its private
// runtime, and a user data folder the variable names still comes to the
// runtime, as the loader's argument, although the runtime ignores the
// variable itself.
TEST(LauncherRuntimeFolder, AnElevatedLauncherStillRunsItsPrivateRuntimeThroughThePinnedLoader) {
  const TempDir elsewhere;
  const std::wstring named_folder = elsewhere / L"named-profile";
  StandInSwitches switches;
  switches.elevated_host = true;
  switches.no_runtime = true;  // none installed: only the private one can serve
  switches.user_data_folder = named_folder;
  LocalStart start({}, switches);
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const std::wstring runtime_dir = start.installation.directory() + L"\\webview2";
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr) << to_text(run.trace());
  const std::vector<TraceCall> trace = run.trace();
  EXPECT_EQ(calls_named(trace, {"runtime"}), std::vector<TraceCall>{call("runtime", {traced(runtime_dir)})});
  const std::vector<TraceCall> entry = calls_named(trace, {"CreateWebViewEnvironmentWithOptionsInternal"});
  ASSERT_EQ(entry.size(), 1u) << to_text(trace);
  EXPECT_EQ(entry[0].arguments.back(), traced(named_folder)) << "the loader's argument, read from the variable";
  EXPECT_TRUE(has_call(trace, "elevated")) << "the runtime ignored the variable itself";
  const std::vector<TraceCall> profile = calls_named(trace, {"user-data-folder"});
  ASSERT_EQ(profile.size(), 1u) << to_text(trace);
  EXPECT_EQ(profile[0].arguments.front(), traced(named_folder));
  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.error_text, run.server_line());
}
