#pragma once

#include <windows.h>

#include <string_view>

// True for a directory, or a symbolic link or junction that leads to one.
bool is_directory(std::wstring_view path);

// Creates a directory with all its missing parents. An existing directory is
// success; returns ERROR_SUCCESS or the system's error code.
[[nodiscard]] DWORD create_directory_all(std::wstring_view path);
