// The launcher while the runtime takes its time: the controller's completion
// comes seconds late (as when the browser process starts slowly) or never,
// and the user handles the window meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/launcher/online_service.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"
#include "support/web_view/expected_web_view.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/test_window.h"
#include "support/windows/window_driver.h"

namespace {

// Long enough for the user to act while the creation waits for it.
constexpr unsigned LATE_MS = 4000;
const std::string CREATE_CONTROLLER = "CreateCoreWebView2ControllerWithOptions";

StandInSwitches late_controller() {
  StandInSwitches switches;
  switches.controller_delay_ms = LATE_MS;
  return switches;
}

bool controller_completed(const std::vector<TraceCall>& trace) {
  for (const TraceCall& line : calls_named(trace, {"complete"})) {
    if (!line.arguments.empty() && line.arguments.front() == CREATE_CONTROLLER) {
      return true;
    }
  }
  return false;
}

// The launcher's window, once its creation waits for the controller.
HWND window_awaiting_controller(const LocalLauncher& run) {
  const HWND window = find_top_level_window(run.launcher->id(), LAUNCHER_TITLE, START_WAIT_MS);
  if (window == nullptr || !wait_until([&] { return has_call(run.trace(), CREATE_CONTROLLER); }, START_WAIT_MS)) {
    return nullptr;
  }
  return window;
}

// The window whose keyboard focus the launcher's main thread holds.
HWND launcher_focus(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

}  // namespace

// The user handles the window while the creation waits: each way, the
// launcher runs on with the page opened, and the creation's final fit (or,
// for a window left minimized, the restore's) matches the client area.
TEST(LateCreation, MovedAboutMeanwhileTheFinalFitMatchesTheClientArea) {
  struct Case {
    const char* what;
    std::function<bool(HWND)> act;
    bool needs_foreground = false;
  };
  const Case cases[] = {
      {"restored and resized",
       [](HWND window) {
         return restored_client_size(window, EVENT_WAIT_MS) &&
                SetWindowPos(window, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER);
       }},
      {"minimized", [](HWND window) { return minimize_and_wait(window, EVENT_WAIT_MS); }},
      {"minimized and restored",
       [](HWND window) {
         return minimize_and_wait(window, EVENT_WAIT_MS) && restore_from_minimized(window, EVENT_WAIT_MS);
       }},
      {"activated",
       [](HWND window) {
         const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
         const bool activated = other != nullptr && SetForegroundWindow(other) && SetForegroundWindow(window);
         DestroyWindow(other);
         return activated;
       },
       true},
  };
  SkippedRows skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LocalStart start({}, late_controller());
    ASSERT_EQ(start.failure(), "");
    LocalLauncher& run = *start.run;
    const HWND window = window_awaiting_controller(run);
    ASSERT_NE(window, nullptr);
    if (c.needs_foreground && !foreground_available(window)) {
      skipped.add(c.what, FOREGROUND_REFUSED);
    } else {
      ASSERT_TRUE(c.act(window));
      ASSERT_FALSE(controller_completed(run.trace())) << "acted while the creation waits";
    }
    // The creation ends (its last step fits the bounds) while the window is
    // as the row left it; the launcher runs on with the page opened.
    ASSERT_TRUE(run.traced_more_than("put_Bounds", 0)) << to_text(run.trace());
    const bool left_minimized = IsIconic(window) != FALSE;
    const std::vector<TraceCall> refused = {TraceCall{"refused", {"MoveFocus", "0x80070057"}}};
    EXPECT_EQ(calls_named(run.trace(), {"refused"}), left_minimized ? refused : std::vector<TraceCall>{})
        << "the runtime refuses the focus while the window is minimized, and only then";
    EXPECT_FALSE(run.launcher->wait_for_exit(500)) << "the launcher keeps running";
    const HWND page = find_standin_page(window);
    EXPECT_NE(page, nullptr) << "the page is opened";
    const std::vector<TraceCall> navigation = {TraceCall{"Navigate", {traced(local_page_url(run.port()))}}};
    EXPECT_EQ(calls_named(run.trace(), {"Navigate"}), navigation);
    EXPECT_FALSE(run.server->ended_within(0));
    if (left_minimized) {
      // The restore fits it again and moves the focus into the page.
      ASSERT_TRUE(restore_from_minimized(window, EVENT_WAIT_MS));
      if (foreground_available(window)) {
        EXPECT_TRUE(wait_until([&] { return page != nullptr && launcher_focus(window) == page; }, EVENT_WAIT_MS))
            << "the restore moves the focus into the page";
      } else {
        skipped.add(std::string(c.what) + ": the restore moves the focus into the page", FOREGROUND_REFUSED);
      }
    }
    const auto fits = [&] {
      const RECT client = client_rect(window);
      const std::vector<TraceCall> bounds = calls_named(run.trace(), {"put_Bounds"});
      const HWND host = GetWindow(window, GW_CHILD);
      return !bounds.empty() && bounds.back() == expected_bounds_call(client) && host != nullptr &&
             client_rect(host).right == client.right && client_rect(host).bottom == client.bottom;
    };
    EXPECT_TRUE(wait_until(fits, EVENT_WAIT_MS)) << to_text(calls_named(run.trace(), {"put_Bounds"}));
    EXPECT_FALSE(run.launcher->wait_for_exit(0)) << "the launcher keeps running";

    ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
    const LauncherEnd end = run.end();
    EXPECT_EQ(end.status, 0u);
    EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
    EXPECT_EQ(end.error_text, run.server_line()) << "nothing is reported";
  }
  skipped.report();
}

// A controller whose completion never comes: the creation waits for ever,
// dispatching the window's messages all the while, until the user closes
// the window, which ends the launcher as any close does.
TEST(LateCreation, ACreationThatNeverCompletesKeepsTheWindowResponsiveAndACloseEndsIt) {
  StandInSwitches switches;
  switches.controller_never_completes = true;
  LocalStart start({}, switches);
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const HWND window = window_awaiting_controller(run);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(wait_until([&] { return has_call(run.trace(), "withheld"); }, EVENT_WAIT_MS));
  for (int i = 0; i < 5; ++i) {
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, 2000, &answer), 0)
        << "the window answers, time " << i;
    Sleep(300);
  }
  ASSERT_TRUE(restored_client_size(window, EVENT_WAIT_MS)) << "the window follows a restore";
  EXPECT_FALSE(has_call(run.trace(), "put_Bounds")) << "no creation was finished";
  EXPECT_FALSE(run.launcher->wait_for_exit(0));
  EXPECT_FALSE(run.server->ended_within(0));

  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_gone, true);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER) << "the close handler ends the server";
  EXPECT_EQ(end.error_text, run.server_line()) << "nothing is reported";
}
