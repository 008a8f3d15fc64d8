// Built into a launcher made of the product's own start-up code
// (src/main/main.cpp) and the system-call seam: the fault that
// LUMATROVE_TEST_FAULT names is in place from before the launcher's entry
// on, in the import table of that program. Without the variable, nothing is
// changed.
//   runtime-variable   SetEnvironmentVariableW fails (ERROR_NOT_ENOUGH_MEMORY)
//   socket-library     WSAStartup fails (WSASYSNOTREADY)
//   standard-handles   DuplicateHandle fails for the standard handles
//                      (ERROR_NOT_ENOUGH_MEMORY)
//   job                CreateJobObjectW fails (ERROR_ACCESS_DENIED)
//   touch              a digitizer is ready, and RegisterTouchWindow fails
//                      (ERROR_ACCESS_DENIED)
//   close-while-shown  the main window is asked to close (WM_CLOSE) while it
//                      is shown, as when showing it takes a close request
//                      sent from another thread
#include <winsock2.h>

#include <memory>
#include <string_view>

#include "support/seam/import_patch.h"

namespace {

using GetSystemMetricsHook = Hook<"user32.dll", "GetSystemMetrics", decltype(GetSystemMetrics)>;
using DuplicateHandleHook = Hook<"kernel32.dll", "DuplicateHandle", decltype(DuplicateHandle)>;

// Copies of the standard handles fail; the runtime library's own copies (of
// thread handles) go on.
BOOL failing_for_standard_handles(HANDLE source_process, HANDLE source, HANDLE target_process, HANDLE* target,
                                  DWORD access, BOOL inherit, DWORD options) {
  for (const DWORD kind : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    if (source != nullptr && source == GetStdHandle(kind)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return FALSE;
    }
  }
  return DuplicateHandleHook::real(source_process, source, target_process, target, access, inherit, options);
}

// A digitizer that reports itself ready, and a touch registration that fails.
struct TouchFailure {
  GetSystemMetricsHook digitizer{
      [](int index) { return index == SM_DIGITIZER ? NID_READY : GetSystemMetricsHook::real(index); }};
  Hook<"user32.dll", "RegisterTouchWindow", decltype(RegisterTouchWindow)> registration{
      failing_with(FALSE, ERROR_ACCESS_DENIED)};
};

// The main window's first showing takes a close request.
BOOL showing_with_close_request(HWND window, int command) {
  using ShowWindowHook = Hook<"user32.dll", "ShowWindow", decltype(ShowWindow)>;
  static bool close_sent = false;
  const BOOL was_visible = ShowWindowHook::real(window, command);
  wchar_t class_name[32] = {};
  GetClassNameW(window, class_name, 32);
  if (!close_sent && std::wstring_view(class_name) == L"LumatroveWindow") {
    close_sent = true;
    SendMessageW(window, WM_CLOSE, 0, 0);
  }
  return was_visible;
}

Installed install_named_fault() {
  wchar_t name[64] = {};
  const DWORD length = GetEnvironmentVariableW(L"LUMATROVE_TEST_FAULT", name, 64);
  const std::wstring_view fault(name, length < 64 ? length : 0);
  if (fault == L"runtime-variable") {
    return install<Hook<"kernel32.dll", "SetEnvironmentVariableW", decltype(SetEnvironmentVariableW)>>(
        failing_with(FALSE, ERROR_NOT_ENOUGH_MEMORY));
  }
  if (fault == L"socket-library") {
    return install<Hook<"ws2_32.dll", "WSAStartup", decltype(WSAStartup)>>(
        failing_with(WSASYSNOTREADY, WSASYSNOTREADY));
  }
  if (fault == L"standard-handles") {
    return install<DuplicateHandleHook>(failing_for_standard_handles);
  }
  if (fault == L"job") {
    return install<Hook<"kernel32.dll", "CreateJobObjectW", decltype(CreateJobObjectW)>>(
        failing_with(HANDLE(nullptr), ERROR_ACCESS_DENIED));
  }
  if (fault == L"close-while-shown") {
    return install<Hook<"user32.dll", "ShowWindow", decltype(ShowWindow)>>(showing_with_close_request);
  }
  if (fault == L"touch") {
    return std::make_shared<TouchFailure>();
  }
  return nullptr;
}

// In place for the whole run: the launcher never returns from its loop.
const Installed fault = install_named_fault();

}  // namespace
