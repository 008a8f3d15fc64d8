#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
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

// The name of an event's kind, for comparing sequences and reading traces.
#define EVENT_NAME(Kind) \
  inline std::string_view event_name_of(const Kind&) { return #Kind; }
EVENT_NAME(LoopStarted)
EVENT_NAME(CloseRequested)
EVENT_NAME(WindowResized)
EVENT_NAME(WindowMoved)
EVENT_NAME(FocusChanged)
EVENT_NAME(KeyboardInput)
EVENT_NAME(MouseInput)
EVENT_NAME(FileHovered)
EVENT_NAME(FileHoverCancelled)
EVENT_NAME(FileDropped)
EVENT_NAME(WindowDestroyed)
EVENT_NAME(BatchEnded)
EVENT_NAME(LoopDestroyed)
#undef EVENT_NAME

inline std::string event_name(const Event& event) {
  return std::string(std::visit([](const auto& kind) { return event_name_of(kind); }, event));
}

inline std::vector<std::string> event_names(const std::vector<Event>& events) {
  std::vector<std::string> names;
  for (const Event& event : events) {
    names.push_back(event_name(event));
  }
  return names;
}
