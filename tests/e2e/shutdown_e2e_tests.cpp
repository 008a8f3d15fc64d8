// Closing the launcher on the local path, with the stand-in server running:
// the launcher's status and standard error, and which of the close handler
// and the job ended the server. Under Wine a server terminated by the close
// handler reports exit code 1, one ended by the job's kill-on-close 0.
#include <gtest/gtest.h>

#include "support/installation.h"
#include "support/launcher_run.h"
#include "support/online_service.h"
#include "support/window_driver.h"

namespace {

constexpr DWORD END_WAIT_MS = 15000;
constexpr DWORD CLOSED_BY_HANDLER = 1;
constexpr DWORD ENDED_BY_JOB = 0;
constexpr DWORD ENDED_BY_TEST = 0x2A;

bool send_close(HWND window, const WatchedServer&) { return send_and_wait(window, WM_CLOSE); }

bool post_two_closes(HWND window, const WatchedServer&) {
  return PostMessageW(window, WM_CLOSE, 0, 0) && PostMessageW(window, WM_CLOSE, 0, 0);
}

bool choose_close_in_window_menu(HWND window, const WatchedServer&) {
  return send_and_wait(window, WM_SYSCOMMAND, SC_CLOSE);
}

bool end_server_then_close(HWND window, const WatchedServer& server) {
  return TerminateProcess(server.handle(), ENDED_BY_TEST) && server.ended_within(END_WAIT_MS) &&
         send_and_wait(window, WM_CLOSE);
}

bool post_quit(HWND window, const WatchedServer&) { return post_quit_to_window_thread(window); }

}  // namespace

TEST(LocalClose, EveryWayOfEndingTheLoopExitsZeroSilentlyAndEndsTheServer) {
  struct Case {
    const char* way;
    bool (*act)(HWND window, const WatchedServer& server);
    DWORD server_exit_code;
  };
  const Case cases[] = {
      {"WM_CLOSE sent", send_close, CLOSED_BY_HANDLER},
      {"two WM_CLOSE posted at once", post_two_closes, CLOSED_BY_HANDLER},
      {"the window menu's Close (WM_SYSCOMMAND SC_CLOSE, as Alt+F4)", choose_close_in_window_menu, CLOSED_BY_HANDLER},
      {"WM_CLOSE after the server was ended by someone else", end_server_then_close, ENDED_BY_TEST},
      {"WM_QUIT posted to the main thread", post_quit, ENDED_BY_JOB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
    const Installation installation;
    ASSERT_TRUE(installation.ready());
    LocalLauncher run(installation);
    ASSERT_TRUE(run.started());
    const LauncherPage shown = run.wait_for_page();
    ASSERT_NE(shown.page, nullptr) << "the launcher shows its page";
    ASSERT_FALSE(run.server->ended_within(0));

    const ULONGLONG closed_at = GetTickCount64();
    ASSERT_TRUE(c.act(shown.window, *run.server));
    const LauncherEnd end = run.end();
    const ULONGLONG took_ms = GetTickCount64() - closed_at;
    EXPECT_EQ(end.status, 0u);
    EXPECT_TRUE(end.server_gone);
    EXPECT_EQ(end.server_exit_code, c.server_exit_code);
    // The server shares the launcher's standard error: its own line is all.
    EXPECT_EQ(end.error_text, run.server_line()) << "the launcher writes nothing";
    EXPECT_LT(took_ms, 10000u) << "the launcher ends at once after the close";
  }
}

// The window shows while the web view is being created (each completion of
// the stand-in runtime held back); a close request then waits for the loop.
TEST(LocalClose, ACloseDuringTheWebViewsCreationIsHandledOnceTheLoopRuns) {
  constexpr unsigned COMPLETION_DELAY_MS = 1000;
  ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
  const Installation installation;
  ASSERT_TRUE(installation.ready());
  StandInSwitches switches;
  switches.delay_ms = COMPLETION_DELAY_MS;
  LocalLauncher run(installation, switches);
  ASSERT_TRUE(run.started());
  const HWND window = find_top_level_window(run.launcher->id(), LAUNCHER_TITLE, END_WAIT_MS);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  EXPECT_FALSE(has_call(run.trace(), "Navigate")) << "closed before the creation was done";
  EXPECT_FALSE(run.launcher->wait_for_exit(COMPLETION_DELAY_MS / 2)) << "the creation goes on";
  EXPECT_TRUE(IsWindowVisible(window)) << "the window stays until the loop runs";
  EXPECT_FALSE(run.server->ended_within(0));

  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_TRUE(end.server_gone);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
  EXPECT_EQ(end.error_text, run.server_line());
  EXPECT_TRUE(has_call(run.trace(), "Navigate")) << "the creation was done before the loop ended the launcher";
}
