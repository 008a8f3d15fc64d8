// What the vendor's loader needs of a fixed-version runtime folder: the
// runtime library is enough, the browser program beside it is not looked
// for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/installation.h"
#include "support/launcher_run.h"
#include "support/local_start.h"
#include "support/standin_webview2.h"
#include "support/test_constants.h"
#include "support/webview2_trace.h"
#include "support/window_driver.h"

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
