// The smallest program that shows a window as the launcher does: register a
// class, create a window, show it maximized, run the message loop. The
// benchmarks time it next to the launcher as the floor of what showing a
// window costs on this machine.
#include "bench/minimal_window.h"

#include <windows.h>

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"LumatroveBenchMinimalWindow";

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int main() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = WINDOW_CLASS;
  if (!RegisterClassExW(&window_class)) {
    return 1;
  }
  const HWND window = CreateWindowExW(0, WINDOW_CLASS, MINIMAL_WINDOW_TITLE.data(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) {
    return 1;
  }
  ShowWindow(window, SW_SHOWMAXIMIZED);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
