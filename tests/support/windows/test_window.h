#pragma once

#include <windows.h>

#include <functional>
#include <optional>

// A message a test sends to a TestWindow to see that it is handled.
inline constexpr UINT TEST_WINDOW_PING = WM_APP + 0x51;

// Whether a TestWindow is shown. Under Wine without a window manager,
// destroying a window that was shown takes about two seconds (Wine waits for
// the window to be withdrawn), so tests that need no visible window use a
// hidden one.
enum class Shown { Yes, No };

// A top-level window on the calling thread, standing in for the
// launcher's main window: overlapped, with a client area of 800 x 600,
// destroyed when the value goes. It answers TEST_WINDOW_PING by calling
// `on_ping` and returning 1. As the launcher's main window, it takes a close
// request (WM_CLOSE) without closing: it counts it and stays.
class TestWindow {
 public:
  explicit TestWindow(Shown shown = Shown::Yes);
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;
  ~TestWindow();

  [[nodiscard]] HWND handle() const { return window_; }

  std::function<void()> on_ping;
  int close_requests = 0;

 private:
  static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HWND window_ = nullptr;
};

// Handles whatever is waiting in the calling thread's queue, as a loop
// would, and returns.
void dispatch_waiting();

// Dispatches the calling thread's messages until `done` holds or the time
// is up; whether `done` held.
bool dispatch_until(const std::function<bool()>& done, DWORD timeout_ms);

// Dispatches the calling thread's messages for that long.
void dispatch_for(DWORD milliseconds);

// The client area's size as a RECT at (0, 0).
RECT client_rect(HWND window);

// The class of that name as this program registered it; none when it is
// not registered.
std::optional<WNDCLASSEXW> registered_class(const wchar_t* name);

// The system's default window procedure, looked up in user32 by name rather
// than through this program's import.
WNDPROC system_default_window_procedure();
