#pragma once

#include <optional>
#include <string>

// The value of one of this process's environment variables, however long;
// none when it is unset (a variable set to an empty value has the value "").
std::optional<std::wstring> environment_variable(const wchar_t* name);
