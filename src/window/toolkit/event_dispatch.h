#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "window/toolkit/events.h"

// Hands the events of the loop and its windows to the one handler, in the
// order they were produced.
//
// - Until the handler is installed, events are held; installing it delivers
//   LoopStarted and then the held events.
// - The handler is never re-entered: an event produced while it runs (for
//   instance by a message it sends) is delivered right after it returns.
// - An exit request is final: once the control flow is "exit with a code",
//   later calls receive a copy of it, so whatever they write is discarded.
class EventDispatcher {
 public:
  // `on_exit_requested` runs once, when the control flow first becomes an
  // exit; the loop uses it to wake up from its wait.
  explicit EventDispatcher(std::function<void()> on_exit_requested);

  void produce(Event event);

  // Installs the handler and delivers LoopStarted, then every held event.
  void start(std::unique_ptr<EventHandlerBase> handler);

  // Delivers BatchEnded: everything of the current message is delivered.
  void end_batch();

  [[nodiscard]] const ControlFlow& control_flow() const noexcept { return flow_; }

  // Whether a close request is among the events held for the handler: a
  // window asked to close before the loop runs.
  [[nodiscard]] bool holds_close_request() const;

  // Delivers LoopDestroyed and then releases the handler, destroying what it
  // owns. Events produced afterwards are only held.
  void finish();

 private:
  void deliver_pending();

  std::function<void()> on_exit_requested_;
  std::unique_ptr<EventHandlerBase> handler_;
  std::deque<Event> pending_;
  ControlFlow flow_ = ControlFlow::wait();
  bool delivering_ = false;
};
