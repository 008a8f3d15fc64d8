// Closing the launcher on the local path while the web view is still being
// created: the close waits for the event loop. (Every other way the launcher
// ends is in the fault matrix's table.) Under Wine a server terminated by
// the close handler reports exit code 1, one ended by the job's
// kill-on-close 0.
#include <gtest/gtest.h>

#include "support/installation.h"
#include "support/launcher_run.h"
#include "support/local_start.h"
#include "support/online_service.h"
#include "support/test_constants.h"
#include "support/window_driver.h"

// The window shows while the web view is being created (each completion of
// the stand-in runtime held back); a close request then waits for the loop.
TEST(LocalClose, ACloseDuringTheWebViewsCreationIsHandledOnceTheLoopRuns) {
  constexpr unsigned COMPLETION_DELAY_MS = 1000;
  StandInSwitches switches;
  switches.delay_ms = COMPLETION_DELAY_MS;
  LocalStart start({}, switches);
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const HWND window = find_top_level_window(run.launcher->id(), LAUNCHER_TITLE, END_WAIT_MS);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  EXPECT_FALSE(has_call(run.trace(), "Navigate")) << "closed before the creation was done";
  EXPECT_FALSE(run.launcher->wait_for_exit(COMPLETION_DELAY_MS / 2)) << "the creation goes on";
  EXPECT_TRUE(IsWindowVisible(window)) << "the window stays until the loop runs";
  EXPECT_FALSE(run.server->ended_within(0));

  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_gone, true);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
  EXPECT_EQ(end.error_text, run.server_line());
  EXPECT_TRUE(has_call(run.trace(), "Navigate")) << "the creation was done before the loop ended the launcher";
}
