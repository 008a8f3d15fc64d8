#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Looking at and driving another process's windows from a test.

// Polls the condition until it holds or the time is up; its last answer.
template <typename Condition>
bool wait_until(Condition condition, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  while (!condition()) {
    if (GetTickCount64() >= deadline) {
      return condition();
    }
    Sleep(20);
  }
  return true;
}

// Makes the test process aware of each monitor's DPI, so that it reads other
// windows' sizes in physical pixels.
void make_driver_dpi_aware();

// The top-level window of the process with this title; null when none
// appears within the time.
HWND find_top_level_window(DWORD process_id, std::wstring_view title, DWORD timeout_ms);

struct WindowFacts {
  DWORD style = 0;
  DWORD ex_style = 0;
  bool visible = false;
  bool maximized = false;
  bool foreground = false;
  HICON small_icon = nullptr;  // WM_GETICON ICON_SMALL
  HICON big_icon = nullptr;    // WM_GETICON ICON_BIG
  std::wstring title;
};
WindowFacts read_window_facts(HWND window);

// Waits until the window is visible and maximized, as the launcher shows it.
bool wait_until_shown_maximized(HWND window, DWORD timeout_ms);

// Restores the window (out of maximized) and gives its client size once the
// restore has taken effect; none when it does not within the time.
std::optional<SIZE> restored_client_size(HWND window, DWORD timeout_ms);

// Minimizes the window, or restores it from minimized, as the window menu
// does, and waits until it is so; false when it is not within the time.
bool minimize_and_wait(HWND window, DWORD timeout_ms);
bool restore_from_minimized(HWND window, DWORD timeout_ms);

// Sends a message and waits until the window has handled it.
bool send_and_wait(HWND window, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);

// Posts WM_QUIT to the thread that owns the window.
bool post_quit_to_window_thread(HWND window);

// The processes whose parent is this one.
std::vector<DWORD> child_process_ids(DWORD parent_id);

// Sets the DPI that processes started from now on read
// (HKCU\Control Panel\Desktop\LogPixels), and puts the earlier value back
// when it goes.
class LogPixelsOverride {
 public:
  explicit LogPixelsOverride(DWORD dpi);
  LogPixelsOverride(const LogPixelsOverride&) = delete;
  LogPixelsOverride& operator=(const LogPixelsOverride&) = delete;
  ~LogPixelsOverride();

  [[nodiscard]] bool applied() const { return applied_; }

 private:
  std::optional<DWORD> previous_;
  bool applied_ = false;
};
