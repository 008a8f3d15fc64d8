#include "window/toolkit/main_window.h"

#include <commctrl.h>
#include <ole2.h>
#include <shobjidl.h>

#include <memory>
#include <optional>
#include <utility>

#include "base/com_ptr.h"
#include "base/thread_flag.h"
#include "base/unique_window.h"
#include "base/window_class.h"
#include "window/toolkit/dark_mode.h"
#include "window/toolkit/dpi.h"
#include "window/toolkit/drop_target.h"
#include "window/toolkit/message_events.h"

namespace {

constexpr CLSID TASKBAR_LIST_CLASS = __uuidof(TaskbarList);
constexpr const wchar_t* MAIN_WINDOW_CLASS = L"LumatroveWindow";
// Private to the class: destroy the window (queued by give_up_window).
constexpr UINT DESTROY_REQUEST = WM_APP + 1;
constexpr UINT_PTR EVENTS_SUBCLASS_ID = 1;

// What the window keeps for its whole life; freed with it.
struct WindowState {
  std::shared_ptr<EventDispatcher> events;
};

WindowState* state_of(HWND window) { return reinterpret_cast<WindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA)); }

// The class's own procedure: the window's life and its close requests, from
// the first message on. Everything else is left to the events hook and the
// system.
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCCREATE: {
      // The window takes its state over here; WM_NCDESTROY frees it.
      const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      auto* owner = static_cast<std::unique_ptr<WindowState>*>(creation->lpCreateParams);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner->release()));
      break;
    }
    case WM_CLOSE:
      // A request only: the handler decides, and the window stays.
      if (WindowState* state = state_of(window)) {
        state->events->produce(CloseRequested{window});
      }
      return 0;
    case DESTROY_REQUEST:
      static_cast<void>(DestroyWindow(window));
      return 0;
    case WM_DESTROY:
      static_cast<void>(RevokeDragDrop(window));
      break;
    case WM_NCDESTROY:
      forget_title_bar_theme(window);
      std::unique_ptr<WindowState>(state_of(window)).reset();
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// The toolkit's hook, installed once the window is set up: the window's
// activity becomes events, and its title bar follows setting changes.
LRESULT CALLBACK translate_to_events(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                     DWORD_PTR reference) {
  const auto* state = reinterpret_cast<const WindowState*>(reference);
  if (message == WM_SETTINGCHANGE) {
    apply_title_bar_theme(window);
  }
  if (std::optional<Event> event = event_for_message(window, message, wparam, lparam)) {
    state->events->produce(std::move(*event));
  }
  if (message == WM_NCDESTROY) {
    static_cast<void>(RemoveWindowSubclass(window, translate_to_events, EVENTS_SUBCLASS_ID));
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

ThreadFlag com_apartment_initialized;
ThreadFlag ole_initialized;

// The main thread is a single-threaded apartment, initialised once.
void initialize_com_apartment() {
  if (!com_apartment_initialized.is_set()) {
    static_cast<void>(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    com_apartment_initialized.set();
  }
}

void initialize_ole() {
  if (!ole_initialized.is_set()) {
    static_cast<void>(OleInitialize(nullptr));
    ole_initialized.set();
  }
}

// The window's taskbar button; a failure leaves it to the system.
void add_taskbar_button(HWND window) {
  initialize_com_apartment();
  UniqueComPtr<ITaskbarList> taskbar;
  if (FAILED(CoCreateInstance(TASKBAR_LIST_CLASS, nullptr, CLSCTX_INPROC_SERVER, IID_OF<ITaskbarList>,
                              reinterpret_cast<void**>(taskbar.put())))) {
    return;
  }
  if (SUCCEEDED(taskbar->HrInit())) {
    static_cast<void>(taskbar->AddTab(window));
  }
}

void register_drop_target(HWND window, std::shared_ptr<EventDispatcher> events) {
  initialize_ole();
  // OLE keeps a reference of its own until RevokeDragDrop at WM_DESTROY.
  const UniqueComPtr<IDropTarget> target = create_drop_target(window, std::move(events));
  static_cast<void>(RegisterDragDrop(window, target.get()));
}

}  // namespace

std::variant<MainWindow, OsError> create_main_window(const EventLoop& loop, const WindowAttributes& attributes) {
  // A failure (for instance an earlier registration) shows when the window
  // is created.
  register_window_class(MAIN_WINDOW_CLASS, CS_HREDRAW | CS_VREDRAW | CS_OWNDC, window_procedure);
  const SIZE inner = physical_size(attributes.inner_size, primary_monitor_scale());
  RECT outer{0, 0, inner.cx, inner.cy};
  if (!AdjustWindowRectEx(&outer, MAIN_WINDOW_STYLE, FALSE, MAIN_WINDOW_EX_STYLE)) {
    return last_os_error();
  }

  auto state = std::make_unique<WindowState>(WindowState{loop.events()});
  // Destroyed again if the set-up below fails.
  UniqueWindow window(CreateWindowExW(MAIN_WINDOW_EX_STYLE, MAIN_WINDOW_CLASS, attributes.title.c_str(),
                                      MAIN_WINDOW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                                      outer.bottom - outer.top, nullptr, nullptr, GetModuleHandleW(nullptr), &state));
  if (!window) {
    return last_os_error();
  }
  if (!IsWindow(window.get())) {
    return last_os_error();
  }

  allow_dark_mode_for_window(window.get());
  if ((GetSystemMetrics(SM_DIGITIZER) & NID_READY) != 0 && !RegisterTouchWindow(window.get(), TWF_WANTPALM)) {
    return last_os_error();
  }
  apply_title_bar_theme(window.get());
  add_taskbar_button(window.get());
  SendMessageW(window.get(), WM_SETICON, ICON_SMALL, 0);
  SendMessageW(window.get(), WM_SETICON, ICON_BIG, 0);
  ShowWindow(window.get(), SW_SHOW);
  ShowWindow(window.get(), SW_MAXIMIZE);
  register_drop_target(window.get(), loop.events());
  static_cast<void>(SetWindowSubclass(window.get(), translate_to_events, EVENTS_SUBCLASS_ID,
                                      reinterpret_cast<DWORD_PTR>(state_of(window.get()))));
  static_cast<void>(InvalidateRect(window.get(), nullptr, FALSE));

  // From here on the window lives until the process ends or it is given up.
  return MainWindow(window.release());
}

void give_up_window(MainWindow window) { static_cast<void>(PostMessageW(window.hwnd(), DESTROY_REQUEST, 0, 0)); }
