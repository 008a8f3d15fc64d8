#pragma once

#include <string>
#include <string_view>

#include "base/source_location.h"

// Everything the launcher ever writes goes to the standard error stream, and
// only through these calls. A missing or invalid stream, or a failed write,
// loses the text and changes nothing else.

// Writes the text: UTF-8 to a file or pipe, the same Unicode text to a console.
void write_standard_error(std::string_view utf8);

// The one-line report of a failed web view: "Error: <description>\n".
void write_error_report(std::string_view description);

// Records the calling thread as the main thread, named "main" in reports.
void mark_main_thread();

// True on the thread recorded by mark_main_thread.
bool on_main_thread();

// "main" on the main thread, "<unknown>" on any other.
std::string_view current_thread_name();

// The fatal report as it is written for a failed check at `where`.
std::string fatal_report(std::string_view message, const SourceLocation& where);

// Ends the process at once with the fast-fail instruction (status
// 0xC0000409), writing nothing; no exit handler or destructor runs.
[[noreturn]] void stop_at_once();

// Writes the fatal report and ends the process as stop_at_once does.
[[noreturn]] void fatal_stop(std::string_view message,
                             const SourceLocation& where = SourceLocation::current());
