#include <string>

#include "base/file_system.h"
#include "base/module_path.h"
#include "standin.h"
#include "switches.h"

namespace {

constexpr wchar_t USER_DATA_FOLDER_VARIABLE[] = L"WEBVIEW2_USER_DATA_FOLDER";

// The folder the runtime keeps the profile in for a host's argument.
std::wstring user_data_folder(PCWSTR argument) {
  std::wstring folder = switch_value(USER_DATA_FOLDER_VARIABLE);
  // An elevated host's variables could be set by a standard user.
  if (!folder.empty() && switch_value(STANDIN_ELEVATED_HOST_VARIABLE) == L"1") {
    trace("elevated host ignores WEBVIEW2_USER_DATA_FOLDER");
    folder.clear();
  }
  if (folder.empty() && argument != nullptr) {
    folder = argument;
  }
  if (folder.empty()) {
    folder = module_path(nullptr).value_or(std::wstring()) + L".WebView2";
  }
  return folder;
}

}  // namespace

HRESULT prepare_user_data_folder(PCWSTR argument) {
  const std::wstring folder = user_data_folder(argument);
  const DWORD error = create_directory_all(folder);
  const HRESULT result = error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error);
  trace("user-data-folder " + traced_text(folder.c_str()) + " " + traced_result(result));
  return result;
}
