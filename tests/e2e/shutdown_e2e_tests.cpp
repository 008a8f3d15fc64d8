// Closing the launcher on the local path while the web view is still being
// created: the creation stops, and the event loop handles the close. (Every other way the launcher
// ends is in the fault matrix's table.) Under Wine a server terminated by
// the close handler reports exit code 1, one ended by the job's
// kill-on-close 0.
#include <gtest/gtest.h>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/launcher/online_service.h"
#include "support/system/test_constants.h"
#include "support/windows/window_driver.h"

// The window shows while the web view is being created (each completion of
// the stand-in runtime held back); a close request then ends the creation's
// waits, and the loop, which runs at once, handles it as any close.
TEST(LocalClose, ACloseDuringTheWebViewsCreationEndsItsWaitsAndIsHandledByTheLoop) {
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

  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_gone, true);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
  EXPECT_EQ(end.error_text, run.server_line()) << "nothing is reported";
  EXPECT_FALSE(has_call(run.trace(), "Navigate")) << "the creation stopped where the close found it";
}
