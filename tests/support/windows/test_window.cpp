/*
 * Makes a real window for tests and runs the message loop that it needs. The constructor passes
 * the object's address to window_proc, which keeps it in the window's user data and uses it to
 * reach on_ping and close_requests. Messages are handled only while a test dispatches them,
 * through dispatch_waiting or the timed loops built on it, and on the thread that made the window.
 */
#include "support/windows/test_window.h"

namespace {

constexpr wchar_t TEST_WINDOW_CLASS[] = L"LumatroveTestWindow";
constexpr DWORD STYLE = WS_OVERLAPPEDWINDOW;
constexpr int CLIENT_WIDTH = 800;
constexpr int CLIENT_HEIGHT = 600;

}  // namespace

TestWindow::TestWindow(Shown shown) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = TEST_WINDOW_CLASS;
  // The result is not looked at: for a second TestWindow in the same program the class exists
  // already, the call fails, and the window is made from the earlier registration.
  RegisterClassExW(&window_class);
  RECT outer{0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
  // The rectangle grows outwards from the client area, so left and top can become negative. The
  // outer size is therefore the difference of the edges, not right and bottom alone.
  AdjustWindowRectEx(&outer, STYLE, FALSE, 0);
  window_ = CreateWindowExW(0, TEST_WINDOW_CLASS, L"LUMATROVE test", STYLE, 100, 100, outer.right - outer.left,
                            outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (shown == Shown::Yes) {
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
  }
  // Handles what creating and showing the window left in the queue before the test goes on.
  dispatch_waiting();
}

TestWindow::~TestWindow() {
  if (IsWindow(window_)) {
    DestroyWindow(window_);
  }
  dispatch_waiting();
}

LRESULT CALLBACK TestWindow::window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // WM_NCCREATE brings the pointer given to CreateWindowExW. A message that comes before it finds
  // null user data, which is why the branches below check self.
  if (message == WM_NCCREATE) {
    SetWindowLongPtrW(window, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
  }
  auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == TEST_WINDOW_PING && self != nullptr) {
    if (self->on_ping) {
      self->on_ping();
    }
    return 1;
  }
  // Returning here keeps the message from DefWindowProcW, which would destroy the window.
  if (message == WM_CLOSE && self != nullptr) {
    ++self->close_requests;
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

void dispatch_waiting() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool dispatch_until(const std::function<bool()>& done, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  while (!done()) {
    if (GetTickCount64() >= deadline) {
      return false;
    }
    // Wakes for new input or after 20 ms at the latest, so that `done` is asked again even when it
    // depends on something that sends this thread no message.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    dispatch_waiting();
  }
  return true;
}

void dispatch_for(DWORD milliseconds) {
  // The condition never holds, so the loop runs until its deadline.
  dispatch_until([] { return false; }, milliseconds);
}

RECT client_rect(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return RECT{0, 0, client.right - client.left, client.bottom - client.top};
}

std::optional<WNDCLASSEXW> registered_class(const wchar_t* name) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  if (!GetClassInfoExW(GetModuleHandleW(nullptr), name, &window_class)) {
    return std::nullopt;
  }
  return window_class;
}

WNDPROC system_default_window_procedure() {
  return reinterpret_cast<WNDPROC>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "DefWindowProcW")));
}
