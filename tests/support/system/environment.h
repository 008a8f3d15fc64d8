#pragma once

#include <optional>
#include <string>

// The value of one of this process's environment variables, however long;
// none when it is unset (a variable set to an empty value has the value "").
std::optional<std::wstring> environment_variable(const wchar_t* name);

// Sets (or, with no value, removes) one of this process's environment
// variables for as long as the value lives, and puts back what it replaced
// when it goes: the earlier value, or no variable.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable(std::wstring name, const std::optional<std::wstring>& value);
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
  ~ScopedEnvironmentVariable();

 private:
  std::wstring name_;
  std::optional<std::wstring> replaced_;
};
