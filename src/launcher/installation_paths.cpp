#include "launcher/installation_paths.h"

#include <windows.h>

#include "base/grown_text.h"
#include "base/module_path.h"
#include "base/path.h"
#include "base/text.h"

std::wstring install_dir_of(const std::optional<std::wstring>& module_path) {
  if (module_path) {
    if (std::optional<std::wstring> parent = parent_path(*module_path); parent && !parent->empty()) {
      return *parent;
    }
  }
  return L".";
}

std::wstring install_dir() { return install_dir_of(module_path(nullptr)); }

std::wstring data_dir_base() {
  DWORD error = ERROR_SUCCESS;
  const std::optional<std::wstring> value = grown_text([&](wchar_t* buffer, DWORD size) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, size);
    error = GetLastError();
    return length;
  });
  if (!value) {
    // Unset, or set to an empty value, which counts as set.
    return error == ERROR_ENVVAR_NOT_FOUND ? L"." : L"";
  }
  return is_valid_utf16(*value) ? *value : std::wstring(L".");
}

LocalPaths local_paths(std::wstring_view install_dir, std::wstring_view data_dir_base) {
  const std::wstring data_dir = join_path(data_dir_base, L"lumatrove");
  return LocalPaths{
      .server_exe = join_path(install_dir, L"rove.exe"),
      .assets_dir = join_path(install_dir, L"assets"),
      .state_dir = join_path(data_dir, L"state"),
      .logs_dir = join_path(data_dir, L"logs"),
  };
}
