#pragma once

#include <windows.h>

#include <span>

// A way of closing the launcher's window from outside, as a user or the
// system does it.
struct WindowClosing {
  const char* way;
  bool (*close)(HWND window);
  // True when the close reaches the launcher's close handler, which ends the
  // server; false when the loop ends without it (a quit message), and only
  // the job ends the server.
  bool reaches_close_handler;
  // True when the close goes through the keyboard, so to the foreground
  // window: the window must be there first.
  bool needs_foreground;
};

// Every way of closing the launcher's window, for the tests of its end on
// either path.
std::span<const WindowClosing> window_closings();
