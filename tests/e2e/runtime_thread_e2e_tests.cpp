// The launcher calls the web view only on the thread that made it, as the
// runtime demands (the stand-in refuses any other thread and traces the
// refusal): through its creation, the main window's messages, a page that
// closes itself, and each way the launcher ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/system/test_constants.h"
#include "support/web_view/standin_webview2.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/window_driver.h"

namespace {

// Moves the launcher's window through what its messages make the web view
// do: a resize, a minimize and restore, an activation and the start of a
// move.
void drive_window(const LocalLauncher& run, HWND window) {
  const size_t bounds = calls_named(run.trace(), {"put_Bounds"}).size();
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER));
  EXPECT_TRUE(run.traced_more_than("put_Bounds", bounds)) << "the resize reached the web view";
  ASSERT_TRUE(send_and_wait(window, WM_SYSCOMMAND, SC_MINIMIZE));
  ASSERT_TRUE(send_and_wait(window, WM_SYSCOMMAND, SC_RESTORE));
  for (const UINT message : {static_cast<UINT>(WM_ACTIVATE), static_cast<UINT>(WM_ENTERSIZEMOVE)}) {
    const size_t focus_moves = calls_named(run.trace(), {"MoveFocus"}).size();
    ASSERT_TRUE(send_and_wait(window, message, message == WM_ACTIVATE ? WA_ACTIVE : 0));
    EXPECT_TRUE(run.traced_more_than("MoveFocus", focus_moves)) << "message " << message << " reached the web view";
  }
  ASSERT_TRUE(send_and_wait(window, WM_EXITSIZEMOVE));
}

}  // namespace

TEST(LauncherRuntimeThread, NoPathOfTheLauncherCallsTheWebViewFromAnotherThread) {
  struct Case {
    const char* name;
    bool page_closes_itself;
    std::function<bool(HWND)> end;
  };
  const Case cases[] = {
      {"closed", false, [](HWND window) { return send_and_wait(window, WM_CLOSE); }},
      {"page closed itself, then closed", true, [](HWND window) { return send_and_wait(window, WM_CLOSE); }},
      {"quit message", false, post_quit_to_window_thread},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LocalStart start;
    ASSERT_EQ(start.failure(), "");
    LocalLauncher& run = *start.run;
    const LauncherPage shown = run.wait_for_page();
    ASSERT_NE(shown.page, nullptr);
    drive_window(run, shown.window);
    if (c.page_closes_itself) {
      const HWND host = GetWindow(shown.window, GW_CHILD);
      ASSERT_TRUE(page_closes_window(shown.page));
      EXPECT_TRUE(wait_until([&] { return IsWindow(host) == FALSE; }, EVENT_WAIT_MS)) << "the host window went";
    }
    ASSERT_TRUE(c.end(shown.window));
    const LauncherEnd end = run.end();
    EXPECT_EQ(end.status, 0u);
    const std::vector<TraceCall> trace = run.trace();
    EXPECT_EQ(wrong_thread_calls(trace), std::vector<std::string>{}) << to_text(trace);
  }
}
