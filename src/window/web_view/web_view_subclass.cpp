#include "window/web_view/web_view_subclass.h"

#include <commctrl.h>

#include <memory>
#include <utility>

struct SubclassState {
  HWND main_window;
  HWND host_window;
  UniqueComPtr<ICoreWebView2Controller> controller;
};

namespace {

constexpr UINT_PTR SUBCLASS_ID = 1;

void follow_size(HWND main_window, const SubclassState& state) {
  RECT bounds;
  if (!client_bounds(main_window, bounds)) {
    return;
  }
  static_cast<void>(state.controller->put_Bounds(bounds));
  static_cast<void>(SetWindowPos(state.host_window, nullptr, 0, 0, bounds.right, bounds.bottom,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS));
}

LRESULT CALLBACK follow_main_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                         DWORD_PTR reference) {
  auto* state = reinterpret_cast<SubclassState*>(reference);
  // Results of the controller's calls are of no use here: the message goes
  // on in any case.
  switch (message) {
    case WM_SIZE:
      // A minimized window has an empty client area, and following it would shrink the page to
      // nothing.
      if (wparam != SIZE_MINIMIZED) {
        follow_size(window, *state);
      }
      break;
    case WM_SETFOCUS:
    case WM_ENTERSIZEMOVE:
      static_cast<void>(state->controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
      break;
    case WM_WINDOWPOSCHANGED:
      static_cast<void>(state->controller->NotifyParentWindowPositionChanged());
      break;
    case WM_DESTROY:
      // The child windows still exist during WM_DESTROY, so the reference goes while the host
      // window is valid.
      state->controller.reset();
      break;
    default:
      break;
  }
  const LRESULT result = DefSubclassProc(window, message, wparam, lparam);
  // Comes after the last use of state, which stop_following deletes.
  if (message == WM_DESTROY) {
    stop_following(state);
  }
  return result;
}

}  // namespace

bool client_bounds(HWND window, RECT& bounds) {
  RECT client;
  if (!GetClientRect(window, &client)) {
    return false;
  }
  bounds = RECT{0, 0, client.right - client.left, client.bottom - client.top};
  return true;
}

SubclassState* follow_main_window(HWND main_window, HWND host_window,
                                  UniqueComPtr<ICoreWebView2Controller> controller) {
  auto state = std::make_unique<SubclassState>(SubclassState{main_window, host_window, std::move(controller)});
  if (!SetWindowSubclass(main_window, follow_main_window_proc, SUBCLASS_ID, reinterpret_cast<DWORD_PTR>(state.get()))) {
    return nullptr;
  }
  // From here on the subclass owns it; stop_following deletes it.
  return state.release();
}

void stop_following(SubclassState* state) {
  // Removed before the delete, so that no later message reaches the procedure with a dangling
  // state.
  static_cast<void>(RemoveWindowSubclass(state->main_window, follow_main_window_proc, SUBCLASS_ID));
  delete state;
}
