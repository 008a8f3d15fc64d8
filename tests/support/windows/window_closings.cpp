/*
 * Holds a fixed table that pairs ways of closing a window with what a test should expect of each.
 * The functions report whether the message or the keys were delivered, not whether the window
 * closed; that is left to the caller.
 */
#include "support/windows/window_closings.h"

#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"
#include "support/windows/window_driver.h"

namespace {

bool send_close(HWND window) { return send_and_wait(window, WM_CLOSE); }

// Neither post waits, so the second request can already be in the queue while the first is being
// handled.
bool post_two_closes(HWND window) {
  return PostMessageW(window, WM_CLOSE, 0, 0) && PostMessageW(window, WM_CLOSE, 0, 0);
}

bool choose_close_in_window_menu(HWND window) { return send_and_wait(window, WM_SYSCOMMAND, SC_CLOSE); }

// The keys go to the foreground window, which in a parallel run may be
// another test's: the window is brought there first.
bool type_alt_f4(HWND window) {
  if (!foreground_available(window)) {
    return false;
  }
  INPUT keys[4]{};
  const WORD sequence[] = {VK_MENU, VK_F4, VK_F4, VK_MENU};
  for (size_t i = 0; i < 4; ++i) {
    keys[i].type = INPUT_KEYBOARD;
    keys[i].ki.wVk = sequence[i];
    // The first two entries are presses and the last two releases, so F4 goes down and up while
    // Alt is held.
    keys[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
  }
  // SendInput gives the number of events it inserted; fewer than all four counts as a failure.
  return SendInput(4, keys, sizeof(INPUT)) == 4;
}

constexpr WindowClosing WINDOW_CLOSINGS[] = {
    {"WM_CLOSE sent", send_close, true, false},
    {"two WM_CLOSE posted at once", post_two_closes, true, false},
    {"the window menu's Close (WM_SYSCOMMAND SC_CLOSE)", choose_close_in_window_menu, true, false},
    {"Alt+F4 typed", type_alt_f4, true, true},
    {"WM_QUIT posted to its main thread", post_quit_to_window_thread, false, false},
};

}  // namespace

std::span<const WindowClosing> window_closings() { return WINDOW_CLOSINGS; }
