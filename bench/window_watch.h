#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

// The moment a process first shows a top-level window, as a driver outside
// it sees that: checked every millisecond, so the moment is late by at most
// about one interval and one check.
struct WindowShown {
  HWND window = nullptr;
  std::uint64_t at = 0;     // precise_system_time when seen
  double processor_ms = 0;  // the process's user + kernel time then
};

// Waits until the process shows a visible top-level window with this title;
// none when it ends first, shows none within the time, or cannot be queried.
std::optional<WindowShown> wait_for_shown_window(HANDLE process, DWORD process_id, std::wstring_view title,
                                                 DWORD timeout_ms);
