#include "support/process_usage.h"

#include <psapi.h>
#include <tlhelp32.h>

#include "base/unique_handle.h"
#include "support/system_conditions.h"

namespace {

double milliseconds_of(const FILETIME& time) {
  const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return static_cast<double>(ticks) / 10000.0;
}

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

// Windows gives the commit charge in both PrivateUsage and PagefileUsage;
// Wine fills only PagefileUsage, with the Linux process's anonymous memory.
std::optional<double> private_kib(HANDLE process) {
  PROCESS_MEMORY_COUNTERS_EX memory{};
  memory.cb = sizeof memory;
  if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    return std::nullopt;
  }
  const SIZE_T private_bytes = memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
  return static_cast<double>(private_bytes) / 1024.0;
}

}  // namespace

std::optional<ProcessUsage> process_usage(HANDLE process, DWORD process_id) {
  const std::optional<double> processor = processor_ms(process, process_id);
  const std::optional<double> memory = private_kib(process);
  if (!processor || !memory) {
    return std::nullopt;
  }
  return ProcessUsage{*processor, *memory};
}
