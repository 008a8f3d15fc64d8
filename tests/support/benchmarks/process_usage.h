#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/unique_handle.h"

// What a process has used so far, read from outside it.
struct ProcessUsage {
  double processor_ms = 0;  // user + kernel time
  double private_kib = 0;   // committed private memory
};

// None when the process cannot be queried. Under Wine the processor time
// counts in the Linux kernel's 10 ms ticks.
std::optional<ProcessUsage> process_usage(HANDLE process, DWORD process_id);

// Its committed private memory alone; none when it cannot be queried.
std::optional<double> private_memory_kib(HANDLE process);

// Processor time at a nanosecond's resolution, for the benchmarks, read
// under Wine from the Linux side through Wine's drive Z: (the Linux root):
// the time each of the Linux process's threads has spent on a processor,
// the first field of /proc/<pid>/task/<tid>/schedstat. Wine gives no call
// that names another process's Linux process id; the Linux process is found
// by what Wine makes of it: its first argument is the program's Windows
// path, and its environment holds the Wine prefix of the process that
// started it. (The wine server opens the files, so Z:\proc\self is the
// server's own.)

// Whether a Linux process runs. One that has ended keeps its /proc entry,
// in state Z (a zombie), until its parent collects it, or the first process
// of its namespace when its parent has gone: where that first process
// collects none (a container's `tail -f /dev/null`), every ended process
// stays so. None of them runs.
bool linux_process_runs(unsigned linux_process_id);

// The Linux process id of the latest started process of this Wine prefix
// that runs this program (its full Windows path, as started), told apart
// from earlier copies by its start time (field 22 of /proc/<pid>/stat);
// none when none runs, or not under Wine.
std::optional<unsigned> linux_process_running(std::wstring_view program);

// Reads the processor time of a Linux process's threads, keeping each
// thread's schedstat open so that a reading costs one read a thread. A
// thread that has ended counts with its time at the last reading that saw
// it: read often enough, its time is nearly all there.
class LinuxProcessClock {
 public:
  explicit LinuxProcessClock(unsigned linux_process_id);

  // Opens the schedstat of the threads started since the last call, so that
  // the next reading needs not.
  void follow_new_threads();

  // The time its threads have spent on a processor, in milliseconds, those
  // that have ended with their last time read; none when the process is
  // gone.
  std::optional<double> processor_ms();

  // How often each of its threads has been put on a processor so far (the
  // third field of its schedstat), by Linux thread id.
  std::map<unsigned, std::uint64_t> times_run();

 private:
  // Each thread's schedstat line as it reads now, by thread id; a thread
  // that has ended gives none.
  std::map<std::wstring, std::string> schedstat_lines();

  std::wstring tasks_;
  std::map<std::wstring, UniqueFileHandle> threads_;
  // Each thread's time at the last reading that saw it, in nanoseconds.
  std::map<std::wstring, std::uint64_t> last_running_ns_;
};

// The same, read once.
std::optional<double> linux_processor_ms(unsigned linux_process_id);

// The times each thread of a Linux process has been run, read once: a thread
// that blocks until something happens is not run again while nothing does.
std::map<unsigned, std::uint64_t> linux_thread_times_run(unsigned linux_process_id);

// The readings of /proc, apart for their tests.
// The first field of a schedstat line: nanoseconds on a processor.
std::optional<std::uint64_t> schedstat_running_ns(std::string_view schedstat);
// Its third field: how often the thread was put on a processor.
std::optional<std::uint64_t> schedstat_times_run(std::string_view schedstat);
// Field 22 of a /proc/<pid>/stat line, the start time in clock ticks since
// the boot; the name in parentheses (field 2) may hold spaces and ')'.
std::optional<std::uint64_t> stat_start_ticks(std::string_view stat);
// Field 3 of a /proc/<pid>/stat line, the process's state: 'R', 'S', 'D'...,
// 'Z' for one that has ended and waits to be collected, 'X' for one being
// removed.
std::optional<char> stat_state(std::string_view stat);
// Whether a NUL-separated list (an environment, a command line) holds this
// entry whole.
bool nul_separated_holds(std::string_view list, std::string_view entry);
// The first entry of a NUL-separated command line.
std::string_view first_argument(std::string_view command_line);
