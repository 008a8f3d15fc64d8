// Runs without an X display (see CMakeLists.txt): the launcher inherits that,
// and the system refuses it a top-level window.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/launcher/online_service.h"
#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"

namespace {

bool runs_without_display() { return GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0; }

}  // namespace

// A main window the system refuses, on either path. On the local path it is
// the fault matrix's row for a fatal stop (the others are in
// fault_matrix_e2e_tests.cpp): a server was started before and must be gone
// after.
TEST(WindowCreation, AWindowTheSystemRefusesIsAFatalStopNamingTheWindowAndLeavesNoServerBehind) {
  if (!running_under_wine()) {
    GTEST_SKIP() << "only Wine's X11 driver refuses a window for want of a display; Windows makes it";
  }
  ASSERT_TRUE(runs_without_display()) << "this test must run without an X display";
  for (const bool online : {true, false}) {
    SCOPED_TRACE(online ? "online" : "local");
    LauncherEnd end;
    std::string report;
    if (online) {
      const OnlineServiceStandIn service;
      ASSERT_TRUE(service.listening()) << service.failure();
      const Installation installation;
      ASSERT_TRUE(installation.ready());
      ChildProcess launcher(installation.launcher_options());
      ASSERT_TRUE(launcher.started());
      end = wait_for_launcher_end(launcher, nullptr, START_WAIT_MS);
      report = end.error_text;
    } else {
      LocalStart start;
      ASSERT_EQ(start.failure(), "");
      LocalLauncher& run = *start.run;
      end = run.end();
      EXPECT_EQ(end.server_gone, true) << "no server remains";
      ASSERT_TRUE(end.error_text.starts_with(run.server_line())) << end.error_text;
      report = end.error_text.substr(run.server_line().size());
    }
    EXPECT_EQ(end.status, STATUS_FAST_FAIL);
    EXPECT_TRUE(std::regex_match(report, window_failure_report_shape("[0-9]+"))) << report;
  }
}
