/*
 * Composes the launcher's reports and writes them to standard error, then ends the process when a
 * failure is fatal. All text goes through write_standard_error, which picks the console or the
 * file route on each call. Thread names in the reports depend on mark_main_thread having run.
 */
#include "launcher/reports.h"

#include <windows.h>

#include <atomic>

#include "base/text.h"

namespace {

// FAST_FAIL_FATAL_APP_EXIT
constexpr unsigned FATAL_APP_EXIT_CODE = 7;

// Zero is no thread's id, so until mark_main_thread runs every thread counts as not the main one.
std::atomic<DWORD> main_thread_id{0};

void write_console(HANDLE console, std::string_view utf8) {
  const std::wstring wide = wide_from_utf8(utf8);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    // One call may take only part of the text, so the loop goes on from what was written, counted
    // in UTF-16 units. Stopping at zero written keeps it from spinning forever.
    if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) || written == 0) {
      return;
    }
    rest.remove_prefix(written);
  }
}

void write_file(HANDLE file, std::string_view utf8) {
  while (!utf8.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) || written == 0) {
      return;
    }
    utf8.remove_prefix(written);
  }
}

[[noreturn]] void fast_fail(unsigned code) {
#if defined(_MSC_VER)
  __fastfail(code);
#else
  // The interrupt expects its code in the ecx register, which the "c" constraint provides. It does
  // not return, and the next line tells the compiler so.
  __asm__ volatile("int $0x29" : : "c"(code) : "memory");
  __builtin_unreachable();
#endif
}

}  // namespace

void write_standard_error(std::string_view utf8) {
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD console_mode = 0;
  // Succeeds only for a console handle, so redirected output receives the UTF-8 bytes unconverted.
  if (GetConsoleMode(stream, &console_mode)) {
    write_console(stream, utf8);
  } else {
    write_file(stream, utf8);
  }
}

void write_error_report(std::string_view description) {
  std::string report = "Error: ";
  report += description;
  report += '\n';
  write_standard_error(report);
}

void mark_main_thread() { main_thread_id = GetCurrentThreadId(); }

bool on_main_thread() { return GetCurrentThreadId() == main_thread_id; }

std::string_view current_thread_name() {
  return on_main_thread() ? std::string_view("main") : std::string_view("<unknown>");
}

std::string fatal_report(std::string_view message, const SourceLocation& where) {
  std::string report = "\nthread '";
  report += current_thread_name();
  report += "' (";
  report += std::to_string(GetCurrentThreadId());
  report += ") panicked at ";
  report += where.file;
  report += ':';
  report += std::to_string(where.line);
  report += ':';
  report += std::to_string(where.column);
  report += ":\n";
  report += message;
  report += '\n';
  return report;
}

void fatal_stop(std::string_view message, const SourceLocation& where) {
  write_standard_error(fatal_report(message, where));
  write_standard_error("note: this build records no backtrace\n");
  stop_at_once();
}

void stop_at_once() { fast_fail(FATAL_APP_EXIT_CODE); }
