#pragma once

#include <windows.h>

#include <string>
#include <variant>

#include "window/toolkit/event_loop.h"
#include "window/toolkit/os_error.h"

// The application's top-level window: created hidden at its restored size,
// then shown maximized and active. Its close requests, resizes, moves, focus
// changes, input, dropped files and destruction reach the loop's handler as
// events; a close request never destroys it.
//
// The value only names the window: the window itself lives until the process
// ends, or until it is given up.
class MainWindow {
 public:
  explicit MainWindow(HWND window) noexcept : window_(window) {}

  // The native handle: others may subclass the window and read its client
  // area.
  [[nodiscard]] HWND hwnd() const noexcept { return window_; }

 private:
  HWND window_;
};

struct WindowAttributes {
  std::wstring title;
  // The restored client area, in logical pixels; scaled by the primary
  // monitor's DPI.
  SIZE inner_size;
};

// The window, or the failure of the call that made its creation impossible
// (adjusting its rectangle, creating it, registering it for touch).
[[nodiscard]] std::variant<MainWindow, OsError> create_main_window(const EventLoop& loop,
                                                                   const WindowAttributes& attributes);

// Gives the window up: its destruction is queued on its own thread and is
// carried out only if that thread handles its messages again.
void give_up_window(MainWindow window);

// The styles the window is created with (shown, it adds WS_VISIBLE and
// WS_MAXIMIZE).
inline constexpr DWORD MAIN_WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS;
inline constexpr DWORD MAIN_WINDOW_EX_STYLE = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES;
