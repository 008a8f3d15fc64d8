// The web view host when main_window cannot be subclassed: SetWindowSubclass
// is failed through the test program's import table.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "support/seam/import_patch.h"
#include "support/seam/window_hooks.h"
#include "support/system/temp_dir.h"
#include "support/web_view/standin_webview2.h"
#include "support/windows/test_window.h"
#include "window/web_view/web_view.h"

TEST(WebViewFailure, AMainWindowThatCannotBeSubclassedGivesARealError) {
  const TempDir temp;
  StandInSwitches switches;
  switches.trace_file = temp / L"trace.txt";
  const ScopedStandInSwitches standin(switches);
  const TestWindow window(Shown::No);
  int subclass_calls = 0;
  WebViewResult result = WebViewError{"", S_OK};
  {
    // SetWindowSubclass reports its failure through its result alone and
    // leaves the thread's last error as an earlier call left it: here one
    // that has nothing to do with it.
    const SetWindowSubclassHook refused([&](HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR) {
      ++subclass_calls;
      SetLastError(ERROR_FILE_NOT_FOUND);
      return FALSE;
    });
    result = create_web_view(window.handle(), L"http://127.0.0.1:49152/lum");
  }
  // The creation's watch for a close request, then the subclass that
  // follows main_window: only the second one's failure fails the creation.
  EXPECT_EQ(subclass_calls, 2);
  const auto* error = std::get_if<WebViewError>(&result);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->call, "SetWindowSubclass");
  EXPECT_EQ(error->result, E_FAIL) << describe(*error);
  EXPECT_EQ(error->failure, WebViewFailure::Returned);
}
