#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <vector>

#include "base/text.h"
#include "standin.h"
#include "switches.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

constexpr UINT DELIVER_NOW = WM_APP + 1;
constexpr wchar_t DELIVERY_CLASS[] = L"StandInWebView2Delivery";

// Empty pieces are dropped: "a;;b" gives a and b, and an empty text gives no parts. When no
// separator is left, npos is cut down to the text's size, and start = size + 1 then ends the loop.
std::vector<std::wstring> split(std::wstring_view text, wchar_t separator) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    if (end > start) {
      parts.emplace_back(text.substr(start, end - start));
    }
    start = end + 1;
  }
  return parts;
}

// Takes back the ownership that post_delivery_to released into the queue and destroys the delivery
// after run returns, so one pointer may come through here once.
void run_delivery(LPARAM pointer) {
  const std::unique_ptr<Delivery> delivery(reinterpret_cast<Delivery*>(pointer));
  delivery->run();
}

LRESULT CALLBACK delivery_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == DELIVER_NOW) {
    run_delivery(lparam);
    return 0;
  }
  // Timers repeat until killed. Killing this one before the delivery runs keeps a second tick from
  // reaching the same pointer if run dispatches messages itself.
  if (message == WM_TIMER) {
    // The timer's id is the delivery itself.
    KillTimer(window, wparam);
    run_delivery(static_cast<LPARAM>(wparam));
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

// One hidden message-only window per thread that creates web views.
HWND this_threads_delivery_window() {
  thread_local HWND window = nullptr;
  // A handle whose window has since been destroyed is replaced too.
  if (window == nullptr || !IsWindow(window)) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = delivery_window_proc;
    window_class.hInstance = standin_module();
    window_class.lpszClassName = DELIVERY_CLASS;
    // Registering fails when the class already exists, as after another thread's first call; the
    // result is ignored because the class can be used then.
    RegisterClassExW(&window_class);
    window = CreateWindowExW(0, DELIVERY_CLASS, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, standin_module(), nullptr);
  }
  return window;
}

// The linker places __ImageBase at the start of the module it links, and a module's handle is that
// address, so this names the module holding this code, not the process's executable.
HINSTANCE standin_module() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

void trace(std::string_view line) {
  const std::wstring path = switch_value(STANDIN_TRACE_VARIABLE);
  if (path.empty()) {
    return;
  }
  // Append access puts each write at the file's current end, and the sharing flags let other
  // threads and processes keep the file open meanwhile.
  const HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return;
  }
  // Line and newline go out in one write, so that lines from several writers do not mix.
  const std::string text = std::string(line) + "\n";
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

std::string traced_text(LPCWSTR text) { return text == nullptr ? "null" : quoted_text(std::wstring_view(text)); }

std::string traced_flag(BOOL value) {
  if (value == FALSE) {
    return "FALSE";
  }
  return value == TRUE ? "TRUE" : std::to_string(value);
}

std::string traced_result(HRESULT result) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(result));
  return text;
}

std::wstring switch_value(const wchar_t* variable) {
  wchar_t buffer[4096];
  const DWORD length = GetEnvironmentVariableW(variable, buffer, static_cast<DWORD>(std::size(buffer)));
  // For a value that does not fit, the API returns the size needed, which is at least 4096 here,
  // so the switch reads as unset, just like a missing variable.
  return length < std::size(buffer) ? std::wstring(buffer, length) : std::wstring();
}

std::optional<HRESULT> injected_failure(std::string_view key) {
  const std::wstring wide_key = wide_from_utf8(key);
  for (const std::wstring& entry : split(switch_value(STANDIN_FAIL_VARIABLE), L';')) {
    const size_t equals = entry.rfind(L'=');
    // The whole text before the last equals sign must match the key, and the first matching entry
    // wins. Base 0 accepts hex and decimal: "put_UserAgent=0x80004005" yields E_FAIL for
    // put_UserAgent.
    if (equals != std::wstring::npos && entry.compare(0, equals, wide_key) == 0) {
      return static_cast<HRESULT>(std::wcstoul(entry.c_str() + equals + 1, nullptr, 0));
    }
  }
  return std::nullopt;
}

UINT switch_milliseconds(const wchar_t* variable) {
  return static_cast<UINT>(std::wcstoul(switch_value(variable).c_str(), nullptr, 10));
}

bool injected_null_result(std::string_view key) {
  const std::wstring wide_key = wide_from_utf8(key);
  for (const std::wstring& entry : split(switch_value(STANDIN_NULL_RESULT_VARIABLE), L';')) {
    if (entry == wide_key) {
      return true;
    }
  }
  return false;
}

int offered_version(const wchar_t* variable, int highest) {
  const std::wstring value = switch_value(variable);
  const int version = value.empty() ? highest : static_cast<int>(std::wcstol(value.c_str(), nullptr, 10));
  // With highest 9, "3" gives 3, while "0", "12" and "abc" (parsed as 0) give 9.
  return version >= 1 && version <= highest ? version : highest;
}

void close_with_completion(std::string_view call) {
  if (switch_value(STANDIN_CLOSE_WITH_COMPLETION_VARIABLE) != wide_from_utf8(call)) {
    return;
  }
  trace("close request with " + std::string(call));
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        const bool top_level = GetAncestor(window, GA_PARENT) == GetDesktopWindow();
        if (top_level && (GetWindowLongW(window, GWL_STYLE) & WS_CAPTION) == WS_CAPTION) {
          SendMessageW(window, WM_CLOSE, 0, 0);
        }
        return TRUE;
      },
      0);
}

HRESULT traced_call(std::string_view call, const std::string& arguments) {
  // Traced before the failure is looked up, so a call made to fail still shows in the trace.
  trace(arguments.empty() ? std::string(call) : std::string(call) + " " + arguments);
  return injected_failure(call).value_or(S_OK);
}

HRESULT OwnerThread::refusal(std::string_view call) const {
  if (GetCurrentThreadId() == id_) {
    return S_OK;
  }
  trace("wrong thread " + std::string(call));
  return RPC_E_WRONG_THREAD;
}

namespace {

// A delivery the queue did not take: the system's error, traced.
HRESULT undeliverable() {
  // Read first, because the file calls inside trace can change the thread's last error.
  const HRESULT last = HRESULT_FROM_WIN32(GetLastError());
  // A last error of 0 converts to S_OK; E_FAIL replaces it so that the caller still sees a
  // failure.
  const HRESULT error = FAILED(last) ? last : E_FAIL;
  trace("undeliverable " + traced_result(error));
  return error;
}

// Queues the delivery on `window`, held back by `milliseconds` (0: not at
// all).
HRESULT queue_delivery(HWND window, UINT milliseconds, std::unique_ptr<Delivery> delivery) {
  if (window == nullptr) {
    return undeliverable();
  }
  const auto pointer = reinterpret_cast<UINT_PTR>(delivery.get());
  // A timer can only be set on a window of the calling thread: what another
  // thread hands over is posted at once.
  const bool own_window = GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId();
  const bool queued = milliseconds > 0 && own_window
                          ? SetTimer(window, pointer, milliseconds, nullptr) != 0
                          : PostMessageW(window, DELIVER_NOW, 0, static_cast<LPARAM>(pointer)) != FALSE;
  if (!queued) {
    return undeliverable();
  }
  // The queued message or the timer owns it now.
  static_cast<void>(delivery.release());
  return S_OK;
}

}  // namespace

HRESULT post_delivery(std::unique_ptr<Delivery> delivery) {
  return post_delivery_to(this_threads_delivery_window(), std::move(delivery));
}

HRESULT post_delivery_to(HWND window, std::unique_ptr<Delivery> delivery) {
  return queue_delivery(window, switch_milliseconds(STANDIN_DELAY_VARIABLE), std::move(delivery));
}

HRESULT post_delivery_after(UINT milliseconds, std::unique_ptr<Delivery> delivery) {
  return queue_delivery(this_threads_delivery_window(), milliseconds, std::move(delivery));
}

std::string interface_name(REFIID iid) {
  struct Known {
    const IID& iid;
    const char* name;
  };
  static const Known KNOWN[] = {
      {IID_OF<IUnknown>, "IUnknown"},
      {IID_OF<ICoreWebView2Environment>, "ICoreWebView2Environment"},
      {IID_OF<ICoreWebView2Environment2>, "ICoreWebView2Environment2"},
      {IID_OF<ICoreWebView2Environment3>, "ICoreWebView2Environment3"},
      {IID_OF<ICoreWebView2Environment4>, "ICoreWebView2Environment4"},
      {IID_OF<ICoreWebView2Environment5>, "ICoreWebView2Environment5"},
      {IID_OF<ICoreWebView2Environment6>, "ICoreWebView2Environment6"},
      {IID_OF<ICoreWebView2Environment7>, "ICoreWebView2Environment7"},
      {IID_OF<ICoreWebView2Environment8>, "ICoreWebView2Environment8"},
      {IID_OF<ICoreWebView2Environment9>, "ICoreWebView2Environment9"},
      {IID_OF<ICoreWebView2Environment10>, "ICoreWebView2Environment10"},
      {IID_OF<ICoreWebView2Settings>, "ICoreWebView2Settings"},
      {IID_OF<ICoreWebView2Settings2>, "ICoreWebView2Settings2"},
      {IID_OF<ICoreWebView2Settings3>, "ICoreWebView2Settings3"},
      {IID_OF<ICoreWebView2Settings4>, "ICoreWebView2Settings4"},
      {IID_OF<ICoreWebView2Settings5>, "ICoreWebView2Settings5"},
      {IID_OF<ICoreWebView2Settings6>, "ICoreWebView2Settings6"},
      {IID_OF<ICoreWebView2Settings7>, "ICoreWebView2Settings7"},
      {IID_OF<ICoreWebView2Settings8>, "ICoreWebView2Settings8"},
      {IID_OF<ICoreWebView2Settings9>, "ICoreWebView2Settings9"},
  };
  for (const Known& known : KNOWN) {
    if (known.iid == iid) {
      return known.name;
    }
  }
  // A GUID in braces takes 38 characters and a terminator, so 40 is enough.
  wchar_t text[40];
  StringFromGUID2(iid, text, static_cast<int>(std::size(text)));
  return utf8_from_wide(text);
}
