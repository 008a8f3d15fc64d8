#include "launcher/runtime_selection.h"

#include "base/fatal_stop.h"
#include "base/file_system.h"
#include "base/path.h"
#include "base/text.h"
#include "launcher/installation_paths.h"

std::wstring runtime_dir(std::wstring_view install_dir) { return join_path(install_dir, L"webview2"); }

void select_private_runtime(std::wstring_view runtime_dir) {
  if (!is_directory(runtime_dir)) {
    return;
  }
  // The view need not end in a null, which SetEnvironmentVariableW requires.
  const std::wstring value(runtime_dir);
  if (!SetEnvironmentVariableW(RUNTIME_FOLDER_VARIABLE, value.c_str())) {
    fatal_stop(runtime_variable_failure(value, GetLastError()));
  }
}

std::string runtime_variable_failure(std::wstring_view value, DWORD error) {
  return "failed to set environment variable `" + quoted_text(std::wstring_view(RUNTIME_FOLDER_VARIABLE)) + "` to `" +
         quoted_text(value) + "`: " + os_error_text(error);
}
