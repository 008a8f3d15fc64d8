// Runs the window toolkit's event loop with a handler that writes every event
// it receives to the standard error stream, so that tests see from outside
// what a real loop delivers, in which order, and how it ends.
//
//   toolkit_child held-close <code>   a close request made before the loop
//                                     runs; the handler then asks for <code>
//   toolkit_child other-thread        creates the loop on a second thread
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <variant>

#include "base/fatal_stop.h"
#include "base/standard_error.h"
#include "window/toolkit/event_loop.h"
#include "window/toolkit/main_window.h"

namespace {

constexpr UINT PUMP_DONE = WM_APP + 7;

std::string_view event_name(const Event& event) {
  return std::visit(
      [](const auto& kind) -> std::string_view {
        using Kind = std::decay_t<decltype(kind)>;
        if constexpr (std::is_same_v<Kind, LoopStarted>) return "LoopStarted";
        else if constexpr (std::is_same_v<Kind, CloseRequested>) return "CloseRequested";
        else if constexpr (std::is_same_v<Kind, WindowResized>) return "WindowResized";
        else if constexpr (std::is_same_v<Kind, WindowMoved>) return "WindowMoved";
        else if constexpr (std::is_same_v<Kind, FocusChanged>) return "FocusChanged";
        else if constexpr (std::is_same_v<Kind, KeyboardInput>) return "KeyboardInput";
        else if constexpr (std::is_same_v<Kind, MouseInput>) return "MouseInput";
        else if constexpr (std::is_same_v<Kind, FileHovered>) return "FileHovered";
        else if constexpr (std::is_same_v<Kind, FileHoverCancelled>) return "FileHoverCancelled";
        else if constexpr (std::is_same_v<Kind, FileDropped>) return "FileDropped";
        else if constexpr (std::is_same_v<Kind, WindowDestroyed>) return "WindowDestroyed";
        else if constexpr (std::is_same_v<Kind, BatchEnded>) return "BatchEnded";
        else return "LoopDestroyed";
      },
      event);
}

// Writes each event; asks for the exit code on a close request and for
// waiting on everything else, as the launcher's handler does.
class RecordingHandler {
 public:
  explicit RecordingHandler(int exit_code) : exit_code_(exit_code) {}
  RecordingHandler(RecordingHandler&& other) noexcept : exit_code_(other.exit_code_), owner_(other.owner_) {
    other.owner_ = false;
  }
  RecordingHandler(const RecordingHandler&) = delete;
  RecordingHandler& operator=(const RecordingHandler&) = delete;
  RecordingHandler& operator=(RecordingHandler&&) = delete;
  ~RecordingHandler() {
    if (owner_) {
      write_standard_error("handler released\n");
    }
  }

  void operator()(const Event& event, ControlFlow& flow) const {
    write_standard_error(std::string(event_name(event)) + "\n");
    flow =
        std::holds_alternative<CloseRequested>(event) ? ControlFlow::exit_with_code(exit_code_) : ControlFlow::wait();
  }

 private:
  int exit_code_;
  bool owner_ = true;
};

void report_exit_handler() { write_standard_error("exit handler ran\n"); }

// Dispatches messages the way the web view's creation does while it waits,
// until everything posted before has been handled.
void pump_messages_before_the_loop() {
  PostThreadMessageW(GetCurrentThreadId(), PUMP_DONE, 0, 0);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != PUMP_DONE) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

[[noreturn]] void held_close(int exit_code) {
  EventLoop loop = create_event_loop();
  const std::variant<MainWindow, OsError> created =
      create_main_window(loop, WindowAttributes{L"toolkit child", SIZE{400, 300}});
  if (const OsError* error = std::get_if<OsError>(&created)) {
    fatal_stop(describe(*error));
  }
  PostMessageW(std::get<MainWindow>(created).hwnd(), WM_CLOSE, 0, 0);
  pump_messages_before_the_loop();
  write_standard_error("pumped\n");
  run_event_loop(std::move(loop), RecordingHandler(exit_code));
}

}  // namespace

int main(int argc, char** argv) {
  mark_main_thread();
  std::atexit(report_exit_handler);
  const std::string_view scenario = argc > 1 ? argv[1] : "";
  if (scenario == "held-close" && argc > 2) {
    held_close(std::atoi(argv[2]));
  }
  if (scenario == "other-thread") {
    std::thread([] { create_event_loop(); }).join();
  }
  return 2;
}
