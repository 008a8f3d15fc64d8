#pragma once

#include <windows.h>

#include <optional>

#include "window/toolkit/events.h"

// The event a window message stands for: resizes, moves, focus changes, key
// and mouse input, the window's destruction. None for every other message
// (close requests are the window procedure's own).
std::optional<Event> event_for_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
