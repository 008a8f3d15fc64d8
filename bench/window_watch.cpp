#include "bench/window_watch.h"

#include "support/precise_time.h"
#include "support/system_conditions.h"

namespace {

constexpr DWORD CHECK_INTERVAL_MS = 1;
// How often a program's new threads are looked for while it starts.
constexpr ULONGLONG THREAD_FOLLOW_INTERVAL_MS = 10;

struct WindowSearch {
  DWORD process_id;
  std::wstring_view title;
  HWND found;
};

bool has_title(HWND window, std::wstring_view title) {
  wchar_t text[256];
  const int length = GetWindowTextW(window, text, 256);
  return std::wstring_view(text, static_cast<std::size_t>(length)) == title;
}

BOOL CALLBACK match_visible_window(HWND window, LPARAM search_address) {
  auto* search = reinterpret_cast<WindowSearch*>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process_id && IsWindowVisible(window) && has_title(window, search->title)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND visible_window_of(DWORD process_id, std::wstring_view title) {
  WindowSearch search{process_id, title, nullptr};
  EnumWindows(match_visible_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

WatchedProgram::WatchedProgram(const ChildOptions& options) : program_(options.program), process_(options) {}

void WatchedProgram::prepare_reading() {
  if (!running_under_wine()) {
    return;
  }
  if (!clock_) {
    if (const std::optional<unsigned> linux_process = linux_process_running(program_)) {
      clock_.emplace(*linux_process);
    }
    return;
  }
  if (GetTickCount64() - threads_followed_at_ >= THREAD_FOLLOW_INTERVAL_MS) {
    clock_->follow_new_threads();
    threads_followed_at_ = GetTickCount64();
  }
}

std::optional<ProcessUsage> WatchedProgram::usage() {
  if (!running_under_wine()) {
    return process_usage(process_.handle(), process_.id());
  }
  if (!clock_) {
    prepare_reading();
  }
  const std::optional<double> processor_ms = clock_ ? clock_->processor_ms() : std::nullopt;
  const std::optional<double> memory_kib = private_memory_kib(process_.handle());
  if (!processor_ms || !memory_kib) {
    return std::nullopt;
  }
  return ProcessUsage{*processor_ms, *memory_kib};
}

std::optional<WindowShown> wait_for_shown_window(WatchedProgram& program, std::wstring_view title, DWORD timeout_ms) {
  if (!program.process().started()) {
    return std::nullopt;
  }
  const HANDLE process = program.process().handle();
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  while (GetTickCount64() < deadline) {
    program.prepare_reading();
    if (const HWND window = visible_window_of(program.process().id(), title)) {
      const std::uint64_t at = precise_system_time();
      const std::optional<ProcessUsage> usage = program.usage();
      if (!usage) {
        return std::nullopt;
      }
      return WindowShown{window, at, usage->processor_ms};
    }
    if (WaitForSingleObject(process, CHECK_INTERVAL_MS) == WAIT_OBJECT_0) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}
