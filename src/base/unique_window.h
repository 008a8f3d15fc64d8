#pragma once

#include <windows.h>

#include "base/unique_resource.h"

// A window the holder destroys when it goes (on the window's own thread).
struct WindowTraits {
  using Value = HWND;
  static Value empty() noexcept { return nullptr; }
  static bool is_valid(Value value) noexcept { return value != nullptr; }
  static void close(Value value) noexcept { DestroyWindow(value); }
};
using UniqueWindow = UniqueResource<WindowTraits>;
