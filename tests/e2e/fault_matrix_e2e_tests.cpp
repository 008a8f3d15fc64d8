// The fault matrix: every way the launcher's life can end, and the bad
// installations and environments it may be started in, each seen from
// outside: its status and standard error, the server it started, the window
// the user gets, and the data that was there before.
#include <gtest/gtest.h>

#include <regex>

#include "support/http.h"
#include "support/installation.h"
#include "support/launcher_run.h"
#include "support/online_service.h"
#include "support/window_driver.h"

namespace {

constexpr DWORD EVENT_WAIT_MS = 10000;
constexpr DWORD STATUS_GIVEN_FROM_OUTSIDE = 0x2A;
constexpr DWORD STATUS_ACCESS_VIOLATION_CODE = 0xC0000005;
constexpr HRESULT NO_RUNTIME = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// What a row does to the running launcher once its window shows (or, for a
// launcher that ends by itself, nothing).
using Act = bool (*)(HWND window, const ChildProcess& launcher, const LocalLauncher& run);

bool close_window(HWND window, const ChildProcess&, const LocalLauncher&) { return send_and_wait(window, WM_CLOSE); }

bool post_quit(HWND window, const ChildProcess&, const LocalLauncher&) { return post_quit_to_window_thread(window); }

bool terminate_from_outside(HWND, const ChildProcess& launcher, const LocalLauncher&) {
  return TerminateProcess(launcher.handle(), STATUS_GIVEN_FROM_OUTSIDE) != FALSE;
}

bool nothing(HWND, const ChildProcess&, const LocalLauncher&) { return true; }

// A request makes the stand-in crash (its crash switch); the window is
// closed once the crash has ended it.
bool crash_server_then_close(HWND window, const ChildProcess&, const LocalLauncher& run) {
  static_cast<void>(http_get(run.port(), "/lum"));
  return run.server->ended_within(EVENT_WAIT_MS) && run.server->exit_code() == STATUS_ACCESS_VIOLATION_CODE &&
         send_and_wait(window, WM_CLOSE);
}

}  // namespace

TEST(LauncherEnds, EveryWayLeavesNoServerBehindAndGivesItsStatusAndReport) {
  struct Case {
    const char* way;
    bool no_runtime;
    bool server_crashes_on_request;
    Act act;
    DWORD status;
    bool error_report;
  };
  const Case cases[] = {
      {"the window closed", false, false, close_window, 0, false},
      {"a quit message", false, false, post_quit, 0, false},
      {"TerminateProcess from outside", false, false, terminate_from_outside, STATUS_GIVEN_FROM_OUTSIDE, false},
      {"the web view cannot be created", true, false, nothing, 1, true},
      {"the server crashed before the close", false, true, crash_server_then_close, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
    const Installation installation;
    ASSERT_TRUE(installation.ready());
    StandInSwitches switches;
    switches.no_runtime = c.no_runtime;
    ChildOptions options = installation.launcher_options();
    if (c.server_crashes_on_request) {
      options.environment[L"ROVE_STANDIN_CRASH_ON_REQUEST"] = L"1";
    }
    LocalLauncher run(installation, switches, options);
    ASSERT_TRUE(run.started());
    HWND window = nullptr;
    if (!c.error_report) {
      window = run.wait_for_page().window;
      ASSERT_NE(window, nullptr) << "the launcher shows its page";
    }
    ASSERT_TRUE(c.act(window, *run.launcher, run));

    const LauncherEnd end = run.end();
    EXPECT_EQ(end.status, c.status);
    EXPECT_TRUE(end.server_gone) << "no server remains";
    ASSERT_TRUE(end.error_text.starts_with(run.server_line())) << end.error_text;
    const std::string report = end.error_text.substr(run.server_line().size());
    if (c.error_report) {
      EXPECT_TRUE(std::regex_match(
          report, error_report_shape("WindowsError", "CreateCoreWebView2EnvironmentWithOptions", NO_RUNTIME)))
          << report;
    } else {
      EXPECT_EQ(report, "") << "the launcher reports nothing";
    }
  }
}
