#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/benchmarks/process_usage.h"
#include "support/processes/child_process.h"

// A program the benchmark runs. Under Wine its processor time is read from
// its Linux process at a nanosecond's resolution (support/benchmarks/process_usage.h);
// elsewhere the system's own figure serves. One copy of a program runs at a
// time, so that its path names its process (the latest started copy).
class WatchedProgram {
 public:
  explicit WatchedProgram(const ChildOptions& options);

  [[nodiscard]] const ChildProcess& process() const { return process_; }

  // Under Wine: looks for its Linux process until found (before that, its
  // processor time cannot be read), then now and then opens its new
  // threads' counters and reads them all, so that a reading does little
  // more than read them and a thread that ends meanwhile still counts.
  void prepare_reading();

  // What it has used so far; none when it cannot be queried.
  std::optional<ProcessUsage> usage();

  // The wine server's processor time since just before it started; none
  // where it cannot be read (not under Wine).
  [[nodiscard]] std::optional<double> wine_server_ms_since_start() const;

 private:
  std::wstring program_;
  // The wine server's processor time just before it started.
  std::optional<double> wine_server_ms_at_start_;
  ChildProcess process_;
  std::optional<LinuxProcessClock> clock_;
  ULONGLONG threads_followed_at_ = 0;
};

// The moment a process first shows a top-level window, as a driver outside
// it sees that: checked every millisecond, so the moment is late by at most
// about one interval and one check.
struct WindowShown {
  HWND window = nullptr;
  std::uint64_t at = 0;     // precise_system_time when seen
  double processor_ms = 0;  // the process's user + kernel time then
  // The wine server's processor time since the process was started, for
  // every client it served meanwhile; none where it cannot be read.
  std::optional<double> wine_server_ms;
};

// The processor time the wine server of this session has used so far, read
// from its Linux process at a nanosecond's resolution: every request of
// every Wine program of the prefix is served there, one at a time, and the
// programs' own threads only wait for its answer. Its Linux process is the
// one Z:\proc\self names, because the server opens the files its clients
// ask for. None where it cannot be read (not under Wine).
std::optional<double> wine_server_processor_ms();

// Waits until the program shows a visible top-level window with this title;
// none when it ends first, shows none within the time, or cannot be queried.
std::optional<WindowShown> wait_for_shown_window(WatchedProgram& program, std::wstring_view title, DWORD timeout_ms);
