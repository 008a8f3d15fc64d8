/*
 * Answers questions about the running system by asking it directly, so tests can decide whether
 * their premise holds. No answer is cached; each call asks again.
 */
#include "support/system/system_conditions.h"

#include "base/co_task_mem_string.h"
#include "base/unique_resource.h"
#include "support/launcher/installation.h"
#include "support/system/test_constants.h"
#include "support/windows/window_driver.h"

bool running_under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool test_process_in_job() {
  BOOL in_job = FALSE;
  // A null job handle asks about any job at all. A failed query counts as not being in one.
  return IsProcessInJob(GetCurrentProcess(), nullptr, &in_job) && in_job;
}

std::optional<std::wstring> installed_webview2_runtime() {
  const std::wstring loader = vendor_webview2_loader();
  if (loader.empty()) {
    return std::nullopt;
  }
  // The loader stays loaded until the function returns, so the function pointer taken from it must
  // not outlive this variable.
  const UniqueAny<HMODULE, &FreeLibrary, 0> module(
      LoadLibraryExW(loader.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  if (!module) {
    return std::nullopt;
  }
  using VersionFunction = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
  const auto generic =
      reinterpret_cast<void (*)()>(GetProcAddress(module.get(), "GetAvailableCoreWebView2BrowserVersionString"));
  const auto available_version = reinterpret_cast<VersionFunction>(generic);
  std::optional<std::wstring> version;
  LPWSTR text = nullptr;
  const HRESULT result = available_version != nullptr ? available_version(nullptr, &text) : E_NOTIMPL;
  // Takes over the text before the result is checked, so it is freed on each way out; the version
  // is a copy.
  const CoTaskMemString owned(text);
  if (SUCCEEDED(result) && owned) {
    version = std::wstring(text_of(owned));
  }
  return version;
}

bool foreground_available(HWND window) {
  return SetForegroundWindow(window) && wait_until([window] { return GetForegroundWindow() == window; }, EVENT_WAIT_MS);
}
