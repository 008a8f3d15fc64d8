#pragma once

#include <memory>
#include <utility>

#include "base/unique_window.h"
#include "window/toolkit/event_dispatch.h"
#include "window/toolkit/events.h"

// The window toolkit's event loop: the main thread's message queue, a hidden
// window of its own, and the dispatcher through which its windows' events
// reach the handler once the loop runs.
class EventLoop {
 public:
  EventLoop(UniqueWindow hidden_window, std::shared_ptr<EventDispatcher> events);
  EventLoop(EventLoop&&) noexcept = default;
  EventLoop& operator=(EventLoop&&) noexcept = default;
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  ~EventLoop() = default;

  // Where the loop's windows send their events.
  [[nodiscard]] const std::shared_ptr<EventDispatcher>& events() const noexcept { return events_; }

  [[nodiscard]] HWND hidden_window() const noexcept { return hidden_window_.get(); }

  // For a loop that will never run: destroys its hidden window now.
  void destroy_hidden_window() noexcept { hidden_window_.reset(); }

 private:
  UniqueWindow hidden_window_;
  std::shared_ptr<EventDispatcher> events_;
};

// Creates the event loop. Only the process's main thread may do this; on any
// other thread it is a fatal stop. The first creation also makes the process
// DPI-aware per monitor and lets it follow the dark app mode where offered.
EventLoop create_event_loop();

// Runs the loop on the main thread until an exit is requested or a quit
// message arrives: LoopStarted and the events held so far are delivered
// first, then each message is waited for (never polled), translated and
// dispatched, and its events end with BatchEnded. On ending, LoopDestroyed is
// delivered, the handler is released, and the runtime's exit ends the process
// with the requested code (0 after a quit message).
[[noreturn]] void run_event_loop_with(EventLoop loop, std::unique_ptr<EventHandlerBase> handler);

// The same for any callable `void(const Event&, ControlFlow&)`, moved into
// the loop.
template <typename Handler>
[[noreturn]] void run_event_loop(EventLoop loop, Handler handler) {
  run_event_loop_with(std::move(loop), make_event_handler(std::move(handler)));
}
