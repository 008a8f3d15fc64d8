// The page the launcher shows on the local path is the one its own server
// sends: the stand-in runtime requests it as a browser does and traces what
// came back, and the stand-in server marks its pages with its process id.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/system/test_constants.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/window_driver.h"

TEST(LauncherPageLoad, ThePageShownComesFromTheServerThisLauncherStarted) {
  LocalStart start;
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr);
  ASSERT_TRUE(run.traced_more_than("navigation", 0)) << to_text(run.trace());
  const std::vector<TraceCall> loads = calls_named(run.trace(), {"navigation"});
  const std::string title = "LUMATROVE stand-in (rove " + std::to_string(run.record->process_id) + ")";
  EXPECT_EQ(
      loads,
      (std::vector<TraceCall>{TraceCall{"navigation",
                                        {traced(local_page_url(run.port())), "200", "\"text/html; charset=utf-8\"",
                                         traced(std::wstring(title.begin(), title.end()))}}}));
  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
}
