#pragma once

#include <windows.h>
#include <commctrl.h>

#include "support/seam/import_patch.h"

// The window calls that tests of more than one program record or fail.

// SetWindowSubclass, through which the main window follows its messages and
// the web view host follows the main window.
using SetWindowSubclassHook = Hook<"comctl32.dll", "SetWindowSubclass", decltype(SetWindowSubclass)>;
