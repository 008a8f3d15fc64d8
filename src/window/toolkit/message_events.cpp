/*
 * Maps a window message to at most one event, without keeping state.
 */
#include "window/toolkit/message_events.h"

#include <windowsx.h>

std::optional<Event> event_for_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // The low word is the width, the high word the height: 0x02D00500 gives 1280 by 720.
      return WindowResized{window, SIZE{LOWORD(lparam), HIWORD(lparam)}};
    case WM_MOVE:
      // Signed extraction, since positions left of or above the primary monitor are negative:
      // 0xFFF8 is -8, not 65528.
      return WindowMoved{window, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}};
    case WM_SETFOCUS:
      return FocusChanged{window, true};
    case WM_KILLFOCUS:
      return FocusChanged{window, false};
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
      return KeyboardInput{window, message, wparam, lparam};
    case WM_DESTROY:
      return WindowDestroyed{window};
    default:
      break;
  }
  if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) {
    return MouseInput{window, message, wparam, lparam};
  }
  return std::nullopt;
}
