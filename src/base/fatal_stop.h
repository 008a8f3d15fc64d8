#pragma once

#include <string>
#include <string_view>

#include "base/source_location.h"

// The end of a process on a broken assumption: a report on the standard
// error stream, then the fast-fail instruction.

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
[[noreturn]] void fatal_stop(std::string_view message, const SourceLocation& where = SourceLocation::current());
