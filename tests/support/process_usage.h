#pragma once

#include <windows.h>

#include <optional>

// What a process has used so far, read from outside it.
struct ProcessUsage {
  double processor_ms = 0;  // user + kernel time
  double private_kib = 0;   // committed private memory
};

// None when the process cannot be queried.
std::optional<ProcessUsage> process_usage(HANDLE process, DWORD process_id);
