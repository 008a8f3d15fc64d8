#pragma once

#include <memory>
#include <vector>

#include "window/toolkit/events.h"

// A handler for tests: keeps a copy of every event and of the control flow it
// was handed, and asks for what `answer` says. The log outlives the handler.
struct EventLog {
  std::vector<Event> events;
  std::vector<ControlFlow> flows_received;
  bool handler_released = false;
};

class RecordingHandler {
 public:
  using Answer = ControlFlow (*)(const Event&);

  RecordingHandler(std::shared_ptr<EventLog> log, Answer answer) : log_(std::move(log)), answer_(answer) {}
  RecordingHandler(RecordingHandler&&) noexcept = default;
  RecordingHandler& operator=(RecordingHandler&&) noexcept = default;
  RecordingHandler(const RecordingHandler&) = delete;
  RecordingHandler& operator=(const RecordingHandler&) = delete;
  ~RecordingHandler() {
    if (log_) {
      log_->handler_released = true;
    }
  }

  void operator()(const Event& event, ControlFlow& flow) {
    log_->events.push_back(event);
    log_->flows_received.push_back(flow);
    flow = answer_(event);
  }

 private:
  std::shared_ptr<EventLog> log_;
  Answer answer_;
};

// Waits on everything, as the launcher does for all but a close request.
inline ControlFlow always_wait(const Event&) { return ControlFlow::wait(); }

// The alternative an event holds, for comparing sequences.
template <typename Kind>
inline std::size_t kind_of() {
  return Event(Kind{}).index();
}

inline std::vector<std::size_t> kinds(const std::vector<Event>& events) {
  std::vector<std::size_t> result;
  for (const Event& event : events) {
    result.push_back(event.index());
  }
  return result;
}
