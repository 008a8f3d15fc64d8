#include "window/toolkit/event_loop.h"

#include <cstdlib>

#include "base/fatal_stop.h"
#include "base/window_class.h"
#include "window/toolkit/dark_mode.h"
#include "window/toolkit/dpi.h"
#include "window/toolkit/os_error.h"

namespace {

constexpr const wchar_t* HIDDEN_WINDOW_CLASS = L"LumatroveEventLoop";
// Posted to the hidden window when an exit is requested, so that a wait for
// the next message ends even when the request came from a sent message,
// which the wait handles without returning.
constexpr UINT WAKE_MESSAGE = WM_APP;

void prepare_process_once() {
  static bool prepared = false;
  if (!prepared) {
    make_process_dpi_aware(system_dpi_awareness_calls());
    allow_dark_mode_for_process();
    prepared = true;
  }
}

UniqueWindow create_hidden_window() {
  // Fails harmlessly when an earlier loop registered it.
  register_window_class(HIDDEN_WINDOW_CLASS, 0, DefWindowProcW);
  // A popup, so that the system gives the window no caption and asks it for
  // no size limits while creating it: it is only a target for messages.
  UniqueWindow window(CreateWindowExW(0, HIDDEN_WINDOW_CLASS, L"", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), nullptr));
  if (!window) {
    fatal_stop("the event loop's window cannot be created: " + describe(last_os_error()));
  }
  return window;
}

}  // namespace

EventLoop::EventLoop(UniqueWindow hidden_window, std::shared_ptr<EventDispatcher> events)
    : hidden_window_(std::move(hidden_window)), events_(std::move(events)) {}

EventLoop create_event_loop() {
  if (!on_main_thread()) {
    fatal_stop("the event loop can only be created on the main thread");
  }
  prepare_process_once();
  UniqueWindow hidden_window = create_hidden_window();
  const HWND wake_target = hidden_window.get();
  auto events = std::make_shared<EventDispatcher>(
      [wake_target] { static_cast<void>(PostMessageW(wake_target, WAKE_MESSAGE, 0, 0)); });
  return EventLoop(std::move(hidden_window), std::move(events));
}

void run_event_loop_with(EventLoop loop, std::unique_ptr<EventHandlerBase> handler) {
  EventDispatcher& events = *loop.events();
  events.start(std::move(handler));
  events.end_batch();
  // Checked before the first wait, as the handler may already ask for an exit during LoopStarted.
  while (!events.control_flow().is_exit()) {
    MSG message;
    const BOOL received = GetMessageW(&message, nullptr, 0, 0);
    // GetMessageW has three outcomes despite its BOOL: 0 for WM_QUIT, -1 for an error, anything
    // else for a message.
    if (received == 0) {
      break;
    }
    if (received == -1) {
      fatal_stop("the event loop cannot read its messages: " + describe(last_os_error()));
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
    events.end_batch();
  }
  const ControlFlow& flow = events.control_flow();
  // Read before finish, so whatever the handler writes during LoopDestroyed cannot change the
  // code.
  const int exit_code = flow.is_exit() ? flow.exit_code() : 0;
  events.finish();
  // Does not unwind this function, so its parameters are not destroyed; the handler is gone only
  // because finish released it.
  std::exit(exit_code);
}
