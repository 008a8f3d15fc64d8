// The launcher's start-up code where a system call fails: the launcher built
// with the system-call seam (lumatrove_with_faults.exe, see
// launcher_faults.cpp) runs from an installation, and is watched from outside.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>

#include "base/file_system.h"
#include "base/text.h"
#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/launcher/online_service.h"
#include "support/launcher/refusal.h"
#include "support/system/files.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"
#include "support/windows/window_driver.h"

namespace {

constexpr const wchar_t* LAUNCHER = L"lumatrove_with_faults.exe";

// The usual installation, private runtime included, with the seamed launcher
// beside the product's.
InstallationOptions with_seamed_launcher() {
  InstallationOptions options;
  // The copied file carries the LAUNCHER name, and launcher_with_fault starts the program by that
  // same name, so both must keep using the one constant.
  options.extra_files = {build_directory() + L"\\" + LAUNCHER};
  return options;
}

// The fault travels in an environment variable set on the child's options only, so the test
// process and other children it starts are unaffected. It is added last, on top of whatever
// with_standin_switches returned.
ChildOptions launcher_with_fault(const Installation& installation, const wchar_t* fault) {
  ChildOptions options = with_standin_switches(installation.program_options(LAUNCHER), {});
  options.environment[L"LUMATROVE_TEST_FAULT"] = fault;
  return options;
}

}  // namespace

TEST(LauncherFaults, EachFatalStopEndsTheLauncherWithItsReport) {
  struct Case {
    const wchar_t* fault;
    std::regex report;  // what the standard error text holds
    bool local_path_taken;
  };
  const Case cases[] = {
      {L"runtime-variable",
       std::regex("\nthread 'main' \\([0-9]+\\) panicked at src/launcher/runtime_selection\\.cpp:[0-9]+:[0-9]+:\n"
                  "failed to set environment variable `\"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER\"` to "
                  "`\"[^`]*\\\\\\\\webview2\"`: [^\n]+ \\(os error 8\\)\n"),
       false},
      {L"socket-library",
       std::regex("\nthread 'main' \\([0-9]+\\) panicked at src/launcher/sockets\\.cpp:[0-9]+:[0-9]+:\n"
                  "assertion failed: WSAStartup\\(2\\.2\\) returned 10091, expected 0\n"),
       false},
      {L"touch", window_failure_report_shape("5"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8_from_wide(c.fault));
    ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
    const Installation installation(with_seamed_launcher());
    ASSERT_TRUE(installation.ready());
    ChildProcess launcher(with_server_held(launcher_with_fault(installation, c.fault), installation));
    ASSERT_TRUE(launcher.started());
    // The touch failure comes after the full local path, server included.
    std::unique_ptr<WatchedServer> server;
    if (c.local_path_taken) {
      const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
      ASSERT_TRUE(record.has_value());
      server = std::make_unique<WatchedServer>(record->process_id);
      ASSERT_TRUE(server->found());
      ASSERT_TRUE(release_server(installation));
    }
    const LauncherEnd end = wait_for_launcher_end(launcher, server.get(), START_WAIT_MS);
    EXPECT_EQ(end.status, STATUS_FAST_FAIL);
    EXPECT_TRUE(std::regex_search(end.error_text, c.report)) << end.error_text;
    EXPECT_EQ(exists(installation.state_dir()), c.local_path_taken) << "the local path is taken only after the probe";
    if (c.local_path_taken) {
      EXPECT_EQ(end.server_gone, true) << "a server started before ends with the launcher";
    }
  }
}

// No server starts, for want of its program or of a standard handle to give
// it: the launcher makes the directories all the same, waits in full (every
// attempt refused, every pause taken) and then goes on to its window.
TEST(NoServer, TheLauncherWaitsInFullAndGoesOnToItsWindow) {
  struct Case {
    const char* what;
    ServerProgram server;
    const wchar_t* fault;  // none: the product's launcher
  };
  const Case cases[] = {
      {"no server program", ServerProgram::Missing, nullptr},
      {"a standard handle that cannot be copied", ServerProgram::StandIn, L"standard-handles"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
    InstallationOptions layout = with_seamed_launcher();
    layout.server = c.server;
    const Installation installation(layout);
    ASSERT_TRUE(installation.ready());
    const auto start = std::chrono::steady_clock::now();
    ChildProcess launcher(c.fault ? launcher_with_fault(installation, c.fault)
                                  : with_standin_switches(installation.launcher_options(), {}));
    ASSERT_TRUE(launcher.started());
    EXPECT_EQ(wait_past_startup(launcher, 3000), LauncherProgress::Starting) << "the wait goes on without a server";
    EXPECT_TRUE(child_process_ids(launcher.id()).empty()) << "no server was started";
    const LauncherPage page =
        wait_for_launcher_page(launcher, START_WAIT_MS + static_cast<DWORD>(FULL_READINESS_WAIT.count()));
    const auto shown_after = std::chrono::steady_clock::now() - start;
    ASSERT_NE(page.page, nullptr) << "the window opens on the local page all the same";
    // Every attempt fails and is followed by its pause: the window cannot
    // open before all of them have passed.
    EXPECT_GE(shown_after, ALL_READINESS_PAUSES);
    EXPECT_TRUE(is_directory(installation.state_dir())) << "the directories are made before the launch";
    EXPECT_TRUE(is_directory(installation.logs_dir()));
    EXPECT_FALSE(wait_for_rove_record(installation.state_dir(), 0).has_value()) << "no server was started";
    ASSERT_TRUE(send_and_wait(page.window, WM_CLOSE));
    EXPECT_EQ(wait_for_launcher_end(launcher, nullptr, END_WAIT_MS).status, 0u);
  }
}

TEST(LauncherFaults, AJobThatCannotBeMadeLeavesTheServerRunningAndTheLauncherGoingOn) {
  LocalStart start(with_seamed_launcher(), {},
                   [](const Installation& installation) { return launcher_with_fault(installation, L"job"); });
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  SkippedRows skipped;
  if (test_process_in_job()) {
    skipped.add("the server is in no job", JOB_MEMBERSHIP_HIDDEN);
  } else {
    BOOL in_job = TRUE;
    ASSERT_TRUE(IsProcessInJob(run.server->handle(), nullptr, &in_job));
    EXPECT_FALSE(in_job);
  }
  const LauncherPage page = run.wait_for_page();
  ASSERT_NE(page.page, nullptr);
  ASSERT_TRUE(send_and_wait(page.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_gone, true) << "the close still ends the server";
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
  skipped.report();
}

// A close request that the main window takes while it is being shown, before
// the web view's creation starts, ends the launcher as a close does, and no
// page is made for a window that is going.
TEST(LauncherFaults, ACloseTakenWhileTheWindowIsShownEndsTheLauncherWithoutAPage) {
  LocalStart start(with_seamed_launcher(), {}, [](const Installation& installation) {
    return launcher_with_fault(installation, L"close-while-shown");
  });
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_gone, true);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
  EXPECT_EQ(end.error_text, run.server_line()) << "nothing is reported";
  EXPECT_TRUE(run.trace().empty()) << "the runtime was asked for nothing: " << to_text(run.trace());
}
