/*
 * Reads environment variables and changes one for a scope; scopes over the same variable must end
 * in reverse order to restore the first value.
 */
#include "support/system/environment.h"

#include <windows.h>

#include <utility>

std::optional<std::wstring> environment_variable(const wchar_t* name) {
  // The size it needs, its terminating NUL included; 0 when unset.
  const DWORD length = GetEnvironmentVariableW(name, nullptr, 0);
  if (length == 0) {
    return std::nullopt;
  }
  std::wstring value(length, L'\0');
  // The second call returns the length without the NUL, so a one-letter value is sized 2 and then
  // cut to 1.
  value.resize(GetEnvironmentVariableW(name, value.data(), length));
  return value;
}

ScopedEnvironmentVariable::ScopedEnvironmentVariable(std::wstring name, const std::optional<std::wstring>& value)
    : name_(std::move(name)), replaced_(environment_variable(name_.c_str())) {
  SetEnvironmentVariableW(name_.c_str(), value ? value->c_str() : nullptr);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  SetEnvironmentVariableW(name_.c_str(), replaced_ ? replaced_->c_str() : nullptr);
}
