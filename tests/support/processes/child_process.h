#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "base/unique_handle.h"

// Where a child's standard error stream goes.
enum class ErrorStream {
  Pipe,        // a pipe the test reads after the child has ended
  File,        // a file the test reads after the child has ended
  None,        // no handle at all
  ClosedPipe,  // a pipe whose reading end is already closed
};

struct ChildOptions {
  // An absolute path; one of 260 characters or more is started through the
  // system's native process creation (see native_process.h).
  std::wstring program;
  std::wstring arguments;          // appended to the quoted program name
  std::wstring current_directory;  // empty: the test's own
  // Changes to the test's environment: a value sets, none removes.
  std::map<std::wstring, std::optional<std::wstring>> environment;
  ErrorStream error_stream = ErrorStream::Pipe;
  // The program and every process it starts run under the debugger of the
  // starting thread (DEBUG_PROCESS), which must handle their debug events
  // (run_tree_under_debugger).
  bool debugged = false;
};

// A process started for a test, terminated if still running when it goes.
class ChildProcess {
 public:
  explicit ChildProcess(const ChildOptions& options);
  ChildProcess(ChildProcess&&) = default;
  ChildProcess& operator=(ChildProcess&&) = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  [[nodiscard]] bool started() const { return process_.valid(); }
  [[nodiscard]] DWORD id() const { return id_; }
  // The identifier of its first thread, the one that ran its entry.
  [[nodiscard]] DWORD main_thread_id() const { return main_thread_id_; }
  [[nodiscard]] HANDLE handle() const { return process_.get(); }

  // The full 32-bit exit status, or none while it still runs after the wait.
  std::optional<DWORD> wait_for_exit(DWORD milliseconds);

  // What the child wrote to its standard error stream (Pipe or File), read
  // once it has ended.
  std::string error_text();

 private:
  UniqueHandle process_;
  DWORD id_ = 0;
  DWORD main_thread_id_ = 0;
  UniqueHandle error_reader_;
  std::wstring error_file_;
};

// Puts a process that a test started suspended into the test program's
// kill-on-close job, then lets its primary thread run. The job's one handle
// closes with the test program, however it ends (returned, aborted, ended by
// ctest's time-out), and ends every process still in it. The processes that
// those children start break away from the job silently: IsProcessInJob on
// a launcher's server still tells whether the launcher contained it, and a
// contained server ends with its launcher. False when the process could not
// be put into the job (it runs all the same).
bool run_in_test_job(HANDLE process, HANDLE thread);

// The directory that holds the test programs and everything built with them.
std::wstring build_directory();

// Whether a process still runs.
bool process_running(DWORD process_id);
