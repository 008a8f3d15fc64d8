#pragma once

#include <string_view>

// The file name and window title of the matched WebView2 floor.
inline constexpr std::wstring_view MATCHED_FLOOR_PROGRAM = L"matched_floor.exe";
inline constexpr std::wstring_view MATCHED_FLOOR_TITLE = L"Matched floor";
