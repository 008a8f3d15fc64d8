#include "base/fatal_stop.h"

#include <windows.h>

#include <atomic>

#include "base/standard_error.h"

namespace {

// FAST_FAIL_FATAL_APP_EXIT
constexpr unsigned FATAL_APP_EXIT_CODE = 7;

std::atomic<DWORD> main_thread_id{0};

[[noreturn]] void fast_fail(unsigned code) {
#if defined(_MSC_VER)
  __fastfail(code);
#else
  __asm__ volatile("int $0x29" : : "c"(code) : "memory");
  __builtin_unreachable();
#endif
}

}  // namespace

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
