#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "base/source_location.h"

// A failed system call of the window toolkit: where in the toolkit it
// failed, and the system's error code.
struct OsError {
  std::uint_least32_t line;
  const char* file;
  DWORD code;
};

// The calling thread's last error, attributed to `where`.
[[nodiscard]] OsError last_os_error(const SourceLocation& where = SourceLocation::current());

// One line, e.g. OsError { line: 123, file: "src/window/toolkit/main_window.cpp",
// error: WindowsError { code: 1400, message: "Invalid window handle." } }
std::string describe(const OsError& error);
