/*
 * Fills a zeroed WNDCLASSEXW from the caller's values and registers it under the module handle of
 * the program's executable.
 */
#include "base/window_class.h"

void register_window_class(const wchar_t* name, UINT style, WNDPROC procedure) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = style;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = name;
  static_cast<void>(RegisterClassExW(&window_class));
}
