#include <windows.h>
#include <gtest/gtest.h>

#include "window/web_view/message_wait.h"

namespace {

constexpr UINT OTHER = WM_APP + 8;

struct Wait {
  bool arrived = false;
  int others_handled = 0;
};

LRESULT CALLBACK wait_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until the test stores the pointer. Messages sent during creation therefore reach
  // DefWindowProcW without touching it.
  auto* wait = reinterpret_cast<Wait*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_TIMER) {
    // A timer repeats until it is killed, and wparam is its id.
    KillTimer(window, wparam);
    wait->arrived = true;
    return 0;
  }
  if (message == OTHER) {
    ++wait->others_handled;
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

TEST(MessageWait, DispatchesOtherMessagesUntilArrivalAndKeepsAQuitRequest) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = wait_window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"MessageWaitTest";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, L"MessageWaitTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  Wait wait;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&wait));

  PostMessageW(window, OTHER, 0, 0);
  PostQuitMessage(3);
  PostMessageW(window, OTHER, 0, 0);
  // The arrival comes by timer: the quit request is taken from the queue
  // before any timer message, so the wait must take it and put it back.
  ASSERT_NE(SetTimer(window, 1, 1, nullptr), 0u);
  constexpr bool NEVER_GIVEN_UP = false;
  pump_messages_until(wait.arrived, NEVER_GIVEN_UP);

  EXPECT_TRUE(wait.arrived);
  EXPECT_EQ(wait.others_handled, 2);
  MSG message{};
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit request is still there";
  EXPECT_EQ(message.wParam, 3u);
  DestroyWindow(window);
}
