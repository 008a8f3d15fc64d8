#include "launcher/process_entry.h"

#include <windows.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "base/fatal_stop.h"
#include "base/standard_error.h"
#include "base/system_function.h"

namespace {

constexpr ULONG STACK_OVERFLOW_RESERVE = 0x5000;

// Copies the parts one after the other into `line`, as far as they fit, and
// gives the text it holds then.
template <std::size_t Size>
std::string_view join_into(char (&line)[Size], std::initializer_list<std::string_view> parts) {
  std::size_t length = 0;
  for (const std::string_view part : parts) {
    // Text that does not fit is cut rather than refused; length never exceeds Size, so the
    // subtraction cannot wrap.
    const std::size_t taken = std::min(part.size(), Size - length);
    part.copy(line + length, taken);
    length += taken;
  }
  return std::string_view(line, length);
}

LONG CALLBACK report_stack_overflow(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode == static_cast<DWORD>(STATUS_STACK_OVERFLOW)) {
    // Composed in fixed buffers on the guaranteed stack, without the heap.
    char id[16];
    const char* const id_end = std::to_chars(std::begin(id), std::end(id), GetCurrentThreadId()).ptr;
    const std::string_view thread_id(id, static_cast<std::size_t>(id_end - id));
    char line[128];
    write_standard_error(
        join_into(line, {"\nthread '", current_thread_name(), "' (", thread_id, ") has overflowed its stack\n"}));
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void prepare_main_thread() {
  // Comes before the handler is installed, so that an overflow on this thread is already reported
  // under the name "main".
  mark_main_thread();
  static_cast<void>(AddVectoredExceptionHandler(0, report_stack_overflow));
  ULONG reserve = STACK_OVERFLOW_RESERVE;
  static_cast<void>(SetThreadStackGuarantee(&reserve));
  using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (const auto set_thread_description =
          loaded_system_function<SetThreadDescriptionFunction>("kernel32", "SetThreadDescription")) {
    set_thread_description(GetCurrentThread(), L"main");
  }
}
