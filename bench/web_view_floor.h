#pragma once

#include <string_view>

// The file name and window title of the minimal WebView2 host.
inline constexpr std::wstring_view WEB_VIEW_FLOOR_PROGRAM = L"web_view_floor.exe";
inline constexpr std::wstring_view WEB_VIEW_FLOOR_TITLE = L"Web view floor";
