#pragma once

#include <string_view>

// The file name and window title of the minimal window program.
inline constexpr std::wstring_view MINIMAL_WINDOW_PROGRAM = L"minimal_window.exe";
inline constexpr std::wstring_view MINIMAL_WINDOW_TITLE = L"Minimal window";
