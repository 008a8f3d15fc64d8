#include "support/benchmarks/process_usage.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <charconv>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "support/benchmarks/precise_time.h"
#include "support/system/environment.h"
#include "support/system/files.h"
#include "support/system/system_conditions.h"

namespace {

double milliseconds_of(const FILETIME& time) { return static_cast<double>(file_time_units(time)) / 10000.0; }

std::optional<double> process_times_ms(HANDLE process) {
  FILETIME creation{};
  FILETIME exit{};
  FILETIME kernel{};
  FILETIME user{};
  if (!GetProcessTimes(process, &creation, &exit, &kernel, &user)) {
    return std::nullopt;
  }
  return milliseconds_of(kernel) + milliseconds_of(user);
}

// The sum of the times of the process's threads that still exist.
std::optional<double> thread_times_ms(DWORD process_id) {
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  if (!snapshot || !Thread32First(snapshot.get(), &entry)) {
    return std::nullopt;
  }
  double total = 0;
  bool any = false;
  do {
    if (entry.th32OwnerProcessID != process_id) {
      continue;
    }
    const UniqueHandle thread(OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID));
    FILETIME creation{};
    FILETIME exit{};
    FILETIME kernel{};
    FILETIME user{};
    if (thread && GetThreadTimes(thread.get(), &creation, &exit, &kernel, &user)) {
      total += milliseconds_of(kernel) + milliseconds_of(user);
      any = true;
    }
  } while (Thread32Next(snapshot.get(), &entry));
  if (!any) {
    return std::nullopt;
  }
  return total;
}

// Wine answers GetProcessTimes for another process with the caller's own
// times, but each thread's times with that thread's own: there the sum over
// the threads stands in, which leaves out threads that have already ended.
std::optional<double> processor_ms(HANDLE process, DWORD process_id) {
  static const bool under_wine = running_under_wine();
  return under_wine ? thread_times_ms(process_id) : process_times_ms(process);
}

}  // namespace

// Windows gives the commit charge in both PrivateUsage and PagefileUsage;
// Wine fills only PagefileUsage, with the Linux process's anonymous memory.
std::optional<double> private_memory_kib(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    return std::nullopt;
  }
  const SIZE_T private_bytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
  return static_cast<double>(private_bytes) / 1024.0;
}

std::optional<ProcessUsage> process_usage(HANDLE process, DWORD process_id) {
  const std::optional<double> processor = processor_ms(process, process_id);
  const std::optional<double> memory = private_memory_kib(process);
  if (!processor || !memory) {
    return std::nullopt;
  }
  return ProcessUsage{*processor, *memory};
}

namespace {

// A field of a schedstat line ("<ns on a processor> <ns waiting> <times run>"),
// counted from 0.
std::optional<std::uint64_t> schedstat_field(std::string_view schedstat, int field) {
  for (int skipped = 0; skipped < field; ++skipped) {
    const std::size_t space = schedstat.find(' ');
    if (space == std::string_view::npos) {
      return std::nullopt;
    }
    schedstat.remove_prefix(space + 1);
  }
  std::uint64_t value = 0;
  const char* const end = schedstat.data() + schedstat.size();
  const auto [stop, error] = std::from_chars(schedstat.data(), end, value);
  if (error != std::errc() || stop == schedstat.data() || (stop != end && *stop != ' ' && *stop != '\n')) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<std::uint64_t> schedstat_running_ns(std::string_view schedstat) { return schedstat_field(schedstat, 0); }

std::optional<std::uint64_t> schedstat_times_run(std::string_view schedstat) { return schedstat_field(schedstat, 2); }

namespace {

// A field of a /proc/<pid>/stat line, counted from 1, for a field after the
// name in parentheses (3 or later).
std::optional<std::string_view> stat_field(std::string_view stat, int wanted) {
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string_view::npos) {
    return std::nullopt;
  }
  // After the name: " <field 3> <field 4> ...".
  std::size_t at = name_end + 1;
  for (int field = 3; field <= wanted; ++field) {
    if (at >= stat.size() || stat[at] != ' ') {
      return std::nullopt;
    }
    const std::size_t begin = at + 1;
    at = stat.find(' ', begin);
    if (at == std::string_view::npos) {
      at = stat.size();
    }
    if (field == wanted) {
      return stat.substr(begin, at - begin);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> stat_start_ticks(std::string_view stat) {
  constexpr int START_FIELD = 22;
  const std::optional<std::string_view> field = stat_field(stat, START_FIELD);
  if (!field) {
    return std::nullopt;
  }
  std::uint64_t ticks = 0;
  const char* const last = field->data() + field->size();
  const auto [stop, error] = std::from_chars(field->data(), last, ticks);
  if (error != std::errc() || stop != last) {
    return std::nullopt;
  }
  return ticks;
}

std::optional<char> stat_state(std::string_view stat) {
  constexpr int STATE_FIELD = 3;
  const std::optional<std::string_view> field = stat_field(stat, STATE_FIELD);
  if (!field || field->size() != 1) {
    return std::nullopt;
  }
  return field->front();
}

bool nul_separated_holds(std::string_view list, std::string_view entry) {
  while (!list.empty()) {
    const std::size_t end = list.find('\0');
    if (list.substr(0, end) == entry) {
      return true;
    }
    if (end == std::string_view::npos) {
      return false;
    }
    list.remove_prefix(end + 1);
  }
  return false;
}

std::string_view first_argument(std::string_view command_line) {
  return command_line.substr(0, command_line.find('\0'));
}

namespace {

// Wine's drive Z: is the Linux root.
const std::wstring LINUX_PROC = L"Z:\\proc\\";

bool all_digits(std::wstring_view name) {
  return !name.empty() && name.find_first_not_of(L"0123456789") == std::wstring_view::npos;
}

// The number an all-digit /proc entry names (processes and threads fit in 32 bits).
unsigned number_of(const std::wstring& name) { return static_cast<unsigned>(std::stoul(name)); }

// The names of the numbered entries of a /proc folder: processes or threads.
std::vector<std::wstring> numbered_entries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
  if (!search) {
    return names;
  }
  do {
    if (all_digits(entry.cFileName)) {
      names.emplace_back(entry.cFileName);
    }
  } while (FindNextFileW(search.get(), &entry));
  return names;
}

// Windows paths compare without regard to the case of ASCII letters.
bool same_path(std::string_view left, std::string_view right) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return left.size() == right.size() &&
         std::equal(left.begin(), left.end(), right.begin(), [&](char a, char b) { return lower(a) == lower(b); });
}

// Whether a stat line is that of a process that runs: neither a zombie (Z)
// nor one being removed (X).
bool stat_of_running_process(std::string_view stat) {
  const std::optional<char> state = stat_state(stat);
  return state && *state != 'Z' && *state != 'X';
}

}  // namespace

bool linux_process_runs(unsigned linux_process_id) {
  const std::optional<std::string> stat = read_file(LINUX_PROC + std::to_wstring(linux_process_id) + L"\\stat");
  return stat && stat_of_running_process(*stat);
}

std::optional<unsigned> linux_process_running(std::wstring_view program) {
  const std::string wanted = utf8_from_wide(program);
  const std::optional<std::wstring> prefix = environment_variable(L"WINEPREFIX");
  const std::string prefix_entry = "WINEPREFIX=" + utf8_from_wide(prefix.value_or(L""));
  std::optional<unsigned> latest;
  std::uint64_t latest_start = 0;
  for (const std::wstring& name : numbered_entries(LINUX_PROC)) {
    const std::optional<std::string> command_line = read_file(LINUX_PROC + name + L"\\cmdline");
    if (!command_line || !same_path(first_argument(*command_line), wanted)) {
      continue;
    }
    const std::optional<std::string> environment = read_file(LINUX_PROC + name + L"\\environ");
    if (prefix && (!environment || !nul_separated_holds(*environment, prefix_entry))) {
      continue;
    }
    const std::optional<std::string> stat = read_file(LINUX_PROC + name + L"\\stat");
    if (!stat || !stat_of_running_process(*stat)) {
      continue;
    }
    const std::optional<std::uint64_t> start = stat_start_ticks(*stat);
    if (start && (!latest || *start >= latest_start)) {
      latest = number_of(name);
      latest_start = *start;
    }
  }
  return latest;
}

LinuxProcessClock::LinuxProcessClock(unsigned linux_process_id)
    : tasks_(LINUX_PROC + std::to_wstring(linux_process_id) + L"\\task") {}

void LinuxProcessClock::follow_new_threads() {
  for (const std::wstring& thread : numbered_entries(tasks_)) {
    if (threads_.find(thread) == threads_.end()) {
      threads_.emplace(thread, UniqueFileHandle(CreateFileW((tasks_ + L"\\" + thread + L"\\schedstat").c_str(),
                                                            GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)));
    }
  }
}

std::map<std::wstring, std::string> LinuxProcessClock::schedstat_lines() {
  follow_new_threads();
  std::map<std::wstring, std::string> lines;
  for (const auto& [thread, schedstat] : threads_) {
    // Read again from the start, the kernel writes the line anew; a thread
    // that has ended gives none.
    char line[256];
    DWORD length = 0;
    OVERLAPPED from_start{};
    if (schedstat && ReadFile(schedstat.get(), line, sizeof line, &length, &from_start)) {
      lines.emplace(thread, std::string(line, length));
    }
  }
  return lines;
}

std::optional<double> LinuxProcessClock::processor_ms() {
  bool any = false;
  for (const auto& [thread, line] : schedstat_lines()) {
    if (const std::optional<std::uint64_t> running = schedstat_running_ns(line)) {
      last_running_ns_[thread] = *running;
      any = true;
    }
  }
  if (!any) {
    return std::nullopt;
  }
  std::uint64_t total_ns = 0;
  for (const auto& [thread, running] : last_running_ns_) {
    total_ns += running;
  }
  return static_cast<double>(total_ns) / 1e6;
}

std::map<unsigned, std::uint64_t> LinuxProcessClock::times_run() {
  std::map<unsigned, std::uint64_t> times;
  for (const auto& [thread, line] : schedstat_lines()) {
    if (const std::optional<std::uint64_t> count = schedstat_times_run(line)) {
      times.emplace(number_of(thread), *count);
    }
  }
  return times;
}

std::optional<double> linux_processor_ms(unsigned linux_process_id) {
  return LinuxProcessClock(linux_process_id).processor_ms();
}

std::map<unsigned, std::uint64_t> linux_thread_times_run(unsigned linux_process_id) {
  return LinuxProcessClock(linux_process_id).times_run();
}
