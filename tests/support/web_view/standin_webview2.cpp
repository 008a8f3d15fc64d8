#include "support/web_view/standin_webview2.h"

#include "base/file_system.h"
#include "base/path.h"
#include "launcher/runtime_selection.h"
#include "support/processes/child_process.h"
#include "support/system/environment.h"
#include "support/system/files.h"

namespace {

constexpr UINT SEND_TIMEOUT_MS = 10000;
// A library that exports nothing, built beside the stand-ins.
constexpr wchar_t LIBRARY_WITHOUT_ENTRY[] = L"library_without_exports.dll";

std::optional<std::wstring> number_or_unset(unsigned value) {
  return value == 0 ? std::nullopt : std::optional<std::wstring>(std::to_wstring(value));
}

std::optional<std::wstring> text_or_unset(const std::wstring& value) {
  return value.empty() ? std::nullopt : std::optional<std::wstring>(value);
}

bool send_page_data(HWND page, ULONG_PTR code, std::wstring_view data) {
  COPYDATASTRUCT copy{};
  copy.dwData = code;
  copy.cbData = static_cast<DWORD>(data.size() * sizeof(wchar_t));
  copy.lpData = const_cast<wchar_t*>(data.data());
  DWORD_PTR answer = FALSE;
  return SendMessageTimeoutW(page, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_NORMAL, SEND_TIMEOUT_MS,
                             &answer) != 0 &&
         answer == TRUE;
}

// The build's stand-ins: beside the test program, or one level up for a
// program with a directory of its own (lumatrove_use_standin_webview2).
std::wstring standins_directory() {
  const std::wstring beside = build_directory() + L"\\standins";
  return is_directory(beside) ? beside : build_directory() + L"\\..\\standins";
}

}  // namespace

std::map<std::wstring, std::optional<std::wstring>> standin_environment(const StandInSwitches& switches) {
  return {
      {STANDIN_TRACE_VARIABLE, text_or_unset(switches.trace_file)},
      {STANDIN_NO_RUNTIME_VARIABLE, switches.no_runtime ? std::optional<std::wstring>(L"1") : std::nullopt},
      {STANDIN_ENVIRONMENT_VERSION_VARIABLE, number_or_unset(static_cast<unsigned>(switches.environment_version))},
      {STANDIN_SETTINGS_VERSION_VARIABLE, number_or_unset(static_cast<unsigned>(switches.settings_version))},
      {STANDIN_FAIL_VARIABLE, text_or_unset(switches.fail)},
      {STANDIN_NULL_RESULT_VARIABLE, text_or_unset(switches.null_result)},
      {STANDIN_DELAY_VARIABLE, number_or_unset(switches.delay_ms)},
      {STANDIN_CONTROLLER_DELAY_VARIABLE, number_or_unset(switches.controller_delay_ms)},
      {STANDIN_CONTROLLER_NEVER_COMPLETES_VARIABLE,
       switches.controller_never_completes ? std::optional<std::wstring>(L"1") : std::nullopt},
      {STANDIN_CLOSE_WITH_COMPLETION_VARIABLE, text_or_unset(switches.close_with_completion)},
      {USER_DATA_FOLDER_VARIABLE, switches.user_data_folder},
      {STANDIN_PAGE_ENGINE_VARIABLE, switches.page_engine ? std::optional<std::wstring>(L"1") : std::nullopt},
      {RUNTIME_FOLDER_VARIABLE, switches.browser_folder},
      {STANDIN_ELEVATED_HOST_VARIABLE, switches.elevated_host ? std::optional<std::wstring>(L"1") : std::nullopt},
  };
}

ScopedStandInSwitches::ScopedStandInSwitches(const StandInSwitches& switches) {
  for (const auto& [name, value] : standin_environment(switches)) {
    variables_.emplace_back(name, value);
  }
}

std::wstring standin_runtime_folder() { return standins_directory() + L"\\webview2-runtime"; }

bool make_standin_runtime_folder(const std::wstring& folder, RuntimeFolder contents) {
  const std::wstring built = standin_runtime_folder();
  const auto copied = [&](const std::wstring& file) {
    return CopyFileW(path_for_file_calls(built + L"\\" + file).c_str(),
                     path_for_file_calls(folder + L"\\" + file).c_str(), FALSE) != 0;
  };
  const std::wstring library_folder = folder + L"\\EBWebView\\x64";
  switch (contents) {
    case RuntimeFolder::Empty:
      return create_directory_all(folder) == ERROR_SUCCESS;
    case RuntimeFolder::WithoutLibrary:
      return create_directory_all(folder) == ERROR_SUCCESS && copied(STANDIN_BROWSER_PROGRAM);
    case RuntimeFolder::WithoutBrowser:
      return create_directory_all(library_folder) == ERROR_SUCCESS && copied(STANDIN_RUNTIME_LIBRARY);
    case RuntimeFolder::LibraryWithoutEntry:
      return create_directory_all(library_folder) == ERROR_SUCCESS && copied(STANDIN_BROWSER_PROGRAM) &&
             CopyFileW(path_for_file_calls(standins_directory() + L"\\" + LIBRARY_WITHOUT_ENTRY).c_str(),
                       path_for_file_calls(folder + L"\\" + STANDIN_RUNTIME_LIBRARY).c_str(), FALSE) != 0;
    case RuntimeFolder::StandIn:
      return create_directory_all(library_folder) == ERROR_SUCCESS && copied(STANDIN_BROWSER_PROGRAM) &&
             copied(STANDIN_RUNTIME_LIBRARY);
  }
  return false;
}

HWND find_standin_page(HWND ancestor) {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumChildWindows(
      ancestor,
      [](HWND window, LPARAM context) -> BOOL {
        wchar_t name[64];
        if (GetClassNameW(window, name, 64) > 0 && std::wstring_view(name) == STANDIN_PAGE_CLASS) {
          reinterpret_cast<Search*>(context)->found = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool page_posts_message(HWND page, std::wstring_view json) {
  return send_page_data(page, STANDIN_PAGE_POSTS_MESSAGE, json);
}

bool page_closes_window(HWND page) { return send_page_data(page, STANDIN_PAGE_CLOSES_WINDOW, {}); }
