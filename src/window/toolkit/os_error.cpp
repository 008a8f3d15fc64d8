/*
 * Records a failed call's error code with its source position, and formats both as text.
 */
#include "window/toolkit/os_error.h"

#include "base/text.h"

// Call it right after the failure, before another system call overwrites the code.
OsError last_os_error(const SourceLocation& where) { return OsError{where.line, where.file, GetLastError()}; }

std::string describe(const OsError& error) {
  return "OsError { line: " + std::to_string(error.line) + ", file: " + quoted_text(std::string_view(error.file)) +
         ", error: WindowsError { code: " + std::to_string(error.code) +
         ", message: " + quoted_text(system_message(error.code)) + " } }";
}
