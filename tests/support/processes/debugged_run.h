#pragma once

// Running a program under the debugging API, to see what only a debugger
// sees: the code a fast-fail passes, which the exit status (0xC0000409
// whatever the code) does not show.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "support/processes/child_process.h"

// How a debugged run ended.
struct DebuggedEnd {
  // ExceptionInformation[0] of the last fast-fail exception (0xC0000409)
  // the program raised; none when it raised none.
  std::optional<ULONG_PTR> fast_fail_code;
  // The code of the exception the program left unhandled, which the system
  // ended it for (the debugger saw it a second time); none when it left none.
  std::optional<DWORD> unhandled_exception;
  // The codes of the exceptions the debugger saw, first and second times,
  // in order; breakpoints (the loader's first one) left out.
  std::vector<DWORD> exceptions;
  // The program's exit code; none when it did not end in time (it is then
  // ended by the test).
  std::optional<DWORD> exit_code;
};

// Starts `program` with `arguments` (the command line after the quoted
// program) under the debugging API (DEBUG_ONLY_THIS_PROCESS) and handles its
// debug events until it ends, at most `milliseconds` long. Every exception
// is passed back to the program unhandled, so it ends as it would without a
// debugger.
DebuggedEnd run_under_debugger(const std::wstring& program, const std::wstring& arguments, DWORD milliseconds);

// One process's end, as the debugger saw it.
struct ProcessEnd {
  DWORD process_id;
  DWORD exit_code;
};

// Runs `program` (started with ChildOptions::debugged on this thread) and
// every process it starts under this thread's debugger until all of them
// have ended, at most `milliseconds` long: their ends in the order they
// came. None when they did not all end in time. A process that ends at once
// is seen all the same, which a look at the system's processes afterwards
// could miss. Every exception is passed back unhandled.
std::optional<std::vector<ProcessEnd>> run_tree_under_debugger(const ChildProcess& program, DWORD milliseconds);
