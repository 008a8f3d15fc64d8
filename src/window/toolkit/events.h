#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>

// What the event loop tells its handler, one call per event. Window events
// name the window they concern.

struct LoopStarted {};
// WM_CLOSE reached the window; the window itself stays.
struct CloseRequested {
  HWND window;
};
// The new client size, in physical pixels.
struct WindowResized {
  HWND window;
  SIZE client_size;
};
// The new position of the client area's origin, in screen coordinates.
struct WindowMoved {
  HWND window;
  POINT position;
};
struct FocusChanged {
  HWND window;
  bool focused;
};
// A key or character message as the window received it.
struct KeyboardInput {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// A mouse message as the window received it.
struct MouseInput {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};
// A file dragged over the window, one event per file.
struct FileHovered {
  HWND window;
  std::wstring path;
};
// The drag left the window without a drop.
struct FileHoverCancelled {
  HWND window;
};
// A file dropped on the window, one event per file.
struct FileDropped {
  HWND window;
  std::wstring path;
};
struct WindowDestroyed {
  HWND window;
};
// The events of one dispatched message are all delivered.
struct BatchEnded {};
// The last event: the loop is ending.
struct LoopDestroyed {};

using Event =
    std::variant<LoopStarted, CloseRequested, WindowResized, WindowMoved, FocusChanged, KeyboardInput, MouseInput,
                 FileHovered, FileHoverCancelled, FileDropped, WindowDestroyed, BatchEnded, LoopDestroyed>;

// What the loop does once the current events are done: sleep until the next
// window message, or end the process with a code.
class ControlFlow {
 public:
  static ControlFlow wait() noexcept { return ControlFlow(false, 0); }
  static ControlFlow exit_with_code(int code) noexcept { return ControlFlow(true, code); }

  [[nodiscard]] bool is_exit() const noexcept { return exit_; }
  [[nodiscard]] int exit_code() const noexcept { return exit_code_; }

  friend bool operator==(const ControlFlow&, const ControlFlow&) = default;

 private:
  ControlFlow(bool exit, int exit_code) noexcept : exit_(exit), exit_code_(exit_code) {}

  bool exit_;
  int exit_code_;
};

// The loop's view of its one handler.
class EventHandlerBase {
 public:
  EventHandlerBase() = default;
  EventHandlerBase(const EventHandlerBase&) = delete;
  EventHandlerBase& operator=(const EventHandlerBase&) = delete;
  virtual ~EventHandlerBase() = default;

  virtual void on_event(const Event& event, ControlFlow& flow) = 0;
};

// Any callable `void(const Event&, ControlFlow&)`, owned by the loop.
template <typename Handler>
class EventHandlerOf final : public EventHandlerBase {
 public:
  explicit EventHandlerOf(Handler handler) : handler_(std::move(handler)) {}
  void on_event(const Event& event, ControlFlow& flow) override { handler_(event, flow); }

 private:
  Handler handler_;
};

template <typename Handler>
std::unique_ptr<EventHandlerBase> make_event_handler(Handler handler) {
  return std::make_unique<EventHandlerOf<Handler>>(std::move(handler));
}
