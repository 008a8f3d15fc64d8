#pragma once

#include <windows.h>

// Registers a window class of this program: `style`, `procedure`, no icon,
// cursor or background brush. A class registered earlier stays as it is:
// the second registration fails harmlessly, and a class that could not be
// registered at all shows when a window of it is created.
void register_window_class(const wchar_t* name, UINT style, WNDPROC procedure);
