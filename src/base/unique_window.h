#pragma once

#include <windows.h>

#include "base/unique_resource.h"

// A window the holder destroys when it goes (on the window's own thread).
using UniqueWindow = UniqueAny<HWND, &DestroyWindow, 0>;
