#include "bench/window_watch.h"

#include <cstdlib>
#include <string>

#include "support/benchmarks/precise_time.h"
#include "support/system/files.h"
#include "support/system/system_conditions.h"

namespace {

constexpr DWORD CHECK_INTERVAL_MS = 1;
// How often the wait asks whether the program has ended.
constexpr ULONGLONG END_CHECK_INTERVAL_MS = 10;
// How often a program's new threads are looked for while it starts.
constexpr ULONGLONG THREAD_FOLLOW_INTERVAL_MS = 10;

struct WindowSearch {
  DWORD process_id;
  std::wstring_view title;
  HWND found;
};

bool has_title(HWND window, std::wstring_view title) {
  // The text is cut to 255 characters, so a longer title cannot match.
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

// Looks among the windows of the program's main thread alone: each window
// looked at costs the wine server a request or two, and the other programs'
// windows would make the look cost the server more than the start it times.
HWND visible_window_of(DWORD process_id, DWORD main_thread_id, std::wstring_view title) {
  WindowSearch search{process_id, title, nullptr};
  EnumThreadWindows(main_thread_id, match_visible_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The wine server's Linux process id: the first field of Z:\proc\self\stat.
std::optional<unsigned> wine_server_process() {
  const std::optional<std::string> stat = read_file(L"Z:\\proc\\self\\stat");
  if (!stat) {
    return std::nullopt;
  }
  const unsigned long id = std::strtoul(stat->c_str(), nullptr, 10);
  return id != 0 ? std::optional<unsigned>(static_cast<unsigned>(id)) : std::nullopt;
}

}  // namespace

std::optional<double> wine_server_processor_ms() {
  if (!running_under_wine()) {
    return std::nullopt;
  }
  static std::optional<LinuxProcessClock> clock = []() -> std::optional<LinuxProcessClock> {
    const std::optional<unsigned> server = wine_server_process();
    if (!server) {
      return std::nullopt;
    }
    std::optional<LinuxProcessClock> made(std::in_place, *server);
    made->follow_new_threads();
    return made;
  }();
  return clock ? clock->processor_ms() : std::nullopt;
}

WatchedProgram::WatchedProgram(const ChildOptions& options)
    : program_(options.program), wine_server_ms_at_start_(wine_server_processor_ms()), process_(options) {}

std::optional<double> WatchedProgram::wine_server_ms_since_start() const {
  const std::optional<double> now = wine_server_processor_ms();
  if (!now || !wine_server_ms_at_start_) {
    return std::nullopt;
  }
  return *now - *wine_server_ms_at_start_;
}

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
    // Also reads each thread's time, so that one that ends before the window
    // shows still counts with nearly all of it.
    static_cast<void>(clock_->processor_ms());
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
  ULONGLONG ended_checked_at = 0;
  while (GetTickCount64() < deadline) {
    program.prepare_reading();
    if (const HWND window = visible_window_of(program.process().id(), program.process().main_thread_id(), title)) {
      const std::uint64_t at = precise_system_time();
      const std::optional<ProcessUsage> usage = program.usage();
      const std::optional<double> wine_server_ms = program.wine_server_ms_since_start();
      if (!usage) {
        return std::nullopt;
      }
      return WindowShown{window, at, usage->processor_ms, wine_server_ms};
    }
    // A pause asks nothing of the wine server (Wine sleeps on the Linux
    // side); whether the program has ended is asked only now and then.
    Sleep(CHECK_INTERVAL_MS);
    if (GetTickCount64() - ended_checked_at >= END_CHECK_INTERVAL_MS) {
      if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
        return std::nullopt;
      }
      ended_checked_at = GetTickCount64();
    }
  }
  return std::nullopt;
}
