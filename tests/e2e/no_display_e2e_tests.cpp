// Runs without an X display (see CMakeLists.txt): the launcher inherits that,
// and the system refuses it a top-level window.
#include <gtest/gtest.h>

#include <regex>

#include "support/installation.h"
#include "support/launcher_run.h"
#include "support/local_start.h"
#include "support/online_service.h"
#include "support/system_conditions.h"
#include "support/test_constants.h"

namespace {


// The fatal report of a window that cannot be created.
const std::regex WINDOW_FAILURE_REPORT(
    "\nthread 'main' \\([0-9]+\\) panicked at src/main/main\\.cpp:[0-9]+:[0-9]+:\n"
    "fen\xC3\xAAtre: OsError \\{ line: [0-9]+, file: \"src/window/toolkit/main_window\\.cpp\", "
    "error: WindowsError \\{ code: [0-9]+, message: \"[^\n]*\" \\} \\}\n"
    "note: [^\n]+\n");

bool runs_without_display() { return GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0; }

}  // namespace

TEST(WindowCreation, AWindowTheSystemRefusesIsAFatalStopNamingTheWindow) {
  if (!running_under_wine()) {
    GTEST_SKIP() << "only Wine's X11 driver refuses a window for want of a display; Windows makes it";
  }
  ASSERT_TRUE(runs_without_display()) << "this test must run without an X display";
  const OnlineServiceStandIn service;
  ASSERT_TRUE(service.listening()) << service.failure();
  const Installation installation;
  ASSERT_TRUE(installation.ready());
  ChildProcess launcher(installation.launcher_options());
  ASSERT_TRUE(launcher.started());
  const std::optional<DWORD> status = launcher.wait_for_exit(START_WAIT_MS);
  ASSERT_TRUE(status) << "the launcher is still running";
  EXPECT_EQ(*status, STATUS_FAST_FAIL);
  const std::string report = launcher.error_text();
  EXPECT_TRUE(std::regex_match(report, WINDOW_FAILURE_REPORT)) << report;
}

// The fault matrix's row for a fatal stop (the others are in
// fault_matrix_e2e_tests.cpp): on the local path, so that a server was
// started before and must be gone after.
TEST(LauncherEnds, AFatalStopOfTheWindowCreationLeavesNoServerBehind) {
  if (!running_under_wine()) {
    GTEST_SKIP() << "only Wine's X11 driver refuses a window for want of a display; Windows makes it";
  }
  ASSERT_TRUE(runs_without_display()) << "this test must run without an X display";
  LocalStart start;
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, STATUS_FAST_FAIL);
  EXPECT_EQ(end.server_gone, true) << "no server remains";
  ASSERT_TRUE(end.error_text.starts_with(run.server_line())) << end.error_text;
  const std::string report = end.error_text.substr(run.server_line().size());
  EXPECT_TRUE(std::regex_match(report, WINDOW_FAILURE_REPORT)) << report;
}
