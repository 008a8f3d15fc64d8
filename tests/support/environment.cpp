#include "support/environment.h"

#include <windows.h>

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  // The size it needs, its terminating NUL included; 0 when unset.
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring value(length, L'\0');
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  return value;
}
