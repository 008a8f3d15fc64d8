#pragma once

#include <windows.h>

// The floor programs' main window: registers a window class of this name
// with this procedure and creates an overlapped top-level window of it, not
// yet shown; null when either fails.
inline HWND create_floor_window(const wchar_t* class_name, WNDPROC procedure, const wchar_t* title) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = class_name;
  if (!RegisterClassExW(&window_class)) {
    return nullptr;
  }
  return CreateWindowExW(0, class_name, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}
