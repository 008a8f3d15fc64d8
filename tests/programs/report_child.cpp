// Runs the launcher's process entry with a start-up sequence that fails in a
// chosen way (an error value, a fatal stop, a stack overflow, memory running
// out or a failed check of the standard library), so that tests see the
// reports and statuses of a real process.
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include "base/fatal_stop.h"
#include "base/standard_error.h"
#include "launcher/process_entry.h"
#include "launcher/runtime_selection.h"
#include "window/web_view/web_view_error.h"

namespace {

std::string_view chosen_failure;
// More than the address space holds.
constexpr std::size_t IMPOSSIBLE_ALLOCATION = std::size_t{1} << 62;
volatile std::size_t position_past_the_end = 3;

void report_exit_handler() { write_standard_error("exit handler ran\n"); }

// Calls itself until the stack overflows (the depth never runs out first).
int overflow_stack(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (depth < 0) {
    return 0;
  }
  return overflow_stack(depth + 1) + frame[0];
}

WebViewError failing_sequence() {
  if (chosen_failure == "stack_overflow") {
    static_cast<void>(overflow_stack(0));
  }
  if (chosen_failure == "out_of_memory") {
    static_cast<void>(::operator new(IMPOSSIBLE_ALLOCATION));
  }
  if (chosen_failure == "library_check") {
    const std::string two_characters = "ab";
    static_cast<void>(two_characters.substr(position_past_the_end));
  }
  if (chosen_failure == "fatal") {
    fatal_stop(runtime_variable_failure(L"C:\\Apps\\L\\webview2", ERROR_INVALID_PARAMETER));
  }
  return WebViewError{"CreateCoreWebView2EnvironmentWithOptions", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)};
}

}  // namespace

int main(int argc, char** argv) {
  chosen_failure = argc > 1 ? argv[1] : "error";
  std::atexit(report_exit_handler);
  return run_process(failing_sequence);
}
