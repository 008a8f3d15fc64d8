#pragma once

#include "launcher/reports.h"

// Readies the main thread before anything else runs: a last-in-line
// vectored handler that reports a stack overflow, a stack guarantee large
// enough for that report, and the thread name "main".
void prepare_main_thread();

// The launcher's life after the runtime library has started it: the start-up
// sequence returns only with its error value, which is reported; the status
// is then 1. `describe` renders the error value as one line.
template <typename StartupSequence>
int run_process(StartupSequence startup_sequence) {
  prepare_main_thread();
  {
    const auto error = startup_sequence();
    write_error_report(describe(error));
  }
  return 1;
}
