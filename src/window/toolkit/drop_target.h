#pragma once

#include <windows.h>
#include <oleidl.h>

#include <memory>

#include "base/com_ptr.h"
#include "window/toolkit/event_dispatch.h"

// The window's OLE drop target: it takes files dragged onto the window and
// turns the drag into events (FileHovered per file when the drag enters,
// FileHoverCancelled when it leaves, FileDropped per file on the drop).
// Drags that carry no files are refused.
UniqueComPtr<IDropTarget> create_drop_target(HWND window, std::shared_ptr<EventDispatcher> events);
