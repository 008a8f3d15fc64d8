#include "window/toolkit/event_dispatch.h"

#include <algorithm>
#include <utility>

EventDispatcher::EventDispatcher(std::function<void()> on_exit_requested)
    : on_exit_requested_(std::move(on_exit_requested)) {}

void EventDispatcher::produce(Event event) {
  pending_.push_back(std::move(event));
  deliver_pending();
}

void EventDispatcher::start(std::unique_ptr<EventHandlerBase> handler) {
  handler_ = std::move(handler);
  // Put at the front, ahead of the events held so far.
  pending_.emplace_front(LoopStarted{});
  deliver_pending();
}

bool EventDispatcher::holds_close_request() const {
  return std::any_of(pending_.begin(), pending_.end(),
                     [](const Event& event) { return std::holds_alternative<CloseRequested>(event); });
}

void EventDispatcher::end_batch() { produce(BatchEnded{}); }

void EventDispatcher::finish() {
  produce(LoopDestroyed{});
  handler_.reset();
}

void EventDispatcher::deliver_pending() {
  if (!handler_ || delivering_) {
    return;
  }
  delivering_ = true;
  while (!pending_.empty()) {
    // Taken out of the queue first: the handler may produce further events,
    // and the event's data goes when its call returns.
    const Event event = std::move(pending_.front());
    pending_.pop_front();
    // The handler writes to a copy, so flow_ changes only after it returns, and not at all once an
    // exit is set.
    ControlFlow given = flow_;
    handler_->on_event(event, given);
    if (!flow_.is_exit()) {
      flow_ = given;
      if (flow_.is_exit() && on_exit_requested_) {
        on_exit_requested_();
      }
    }
  }
  delivering_ = false;
}
