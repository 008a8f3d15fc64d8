#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// The variable through which the WebView2 loader, and every child process,
// learns which fixed-version runtime to use.
inline constexpr wchar_t RUNTIME_FOLDER_VARIABLE[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

// `install_dir` joined with "webview2", where a private runtime may ship.
std::wstring runtime_dir(std::wstring_view install_dir);

// Points the WebView2 loader at `runtime_dir` when it is a directory; an
// inherited value stays in force otherwise. Failing to set the variable is a
// fatal stop.
void select_private_runtime(std::wstring_view runtime_dir);

// The fatal stop's message when the variable cannot be set to `value`.
std::string runtime_variable_failure(std::wstring_view value, DWORD error);
