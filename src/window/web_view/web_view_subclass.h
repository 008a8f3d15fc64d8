#pragma once

#include <windows.h>

#include "base/com_ptr.h"
#include "base/unique_resource.h"
#include "window/web_view/webview2_interfaces.h"

// The web view's controller bounds for a window's client area: (0, 0,
// width, height). False when the client area cannot be read.
bool client_bounds(HWND window, RECT& bounds);

// What the subclass through which the web view follows main_window holds:
// the two windows and its reference to the controller.
struct SubclassState;

// Makes the web view follow `main_window` through a subclass of it: its
// bounds and the host window's size follow the client area (except while
// minimized), activation and the start of a move or resize put the focus
// into the page, and moves are passed on to the controller. The subclass
// holds `controller` until `main_window` is destroyed, and then removes
// itself. Null when the subclass cannot be installed.
SubclassState* follow_main_window(HWND main_window, HWND host_window, UniqueComPtr<ICoreWebView2Controller> controller);

// Removes the subclass again and releases its controller reference.
void stop_following(SubclassState* state);

// The subclass, removed when the value goes unless released.
using MainWindowSubclass = UniqueAny<SubclassState*, &stop_following, 0>;
