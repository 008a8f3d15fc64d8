#include "launcher/process_entry.h"

#include <windows.h>

#include <cstdio>

#include "base/system_function.h"

namespace {

constexpr ULONG STACK_OVERFLOW_RESERVE = 0x5000;

LONG CALLBACK report_stack_overflow(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode == static_cast<DWORD>(STATUS_STACK_OVERFLOW)) {
    // Formatted into a fixed buffer on the guaranteed stack.
    char line[128];
    const std::string_view name = current_thread_name();
    const int length = std::snprintf(line, sizeof line, "\nthread '%.*s' (%lu) has overflowed its stack\n",
                                     static_cast<int>(name.size()), name.data(), GetCurrentThreadId());
    if (length > 0) {
      write_standard_error(std::string_view(line, static_cast<size_t>(length)));
    }
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void prepare_main_thread() {
  mark_main_thread();
  AddVectoredExceptionHandler(0, report_stack_overflow);
  ULONG reserve = STACK_OVERFLOW_RESERVE;
  SetThreadStackGuarantee(&reserve);
  using SetThreadDescriptionFunction = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  if (const auto set_thread_description =
          loaded_system_function<SetThreadDescriptionFunction>("kernel32", "SetThreadDescription")) {
    set_thread_description(GetCurrentThread(), L"main");
  }
}
