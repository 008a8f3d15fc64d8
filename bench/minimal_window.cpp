// The smallest program that shows a window as the launcher does: register a
// class, create a window, show it maximized, run the message loop. The
// benchmarks time it next to the launcher as the floor of what showing a
// window costs on this machine.
#include "bench/minimal_window.h"

#include <windows.h>

#include "bench/floor_window.h"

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
  const HWND window = create_floor_window(WINDOW_CLASS, window_procedure, MINIMAL_WINDOW_TITLE.data());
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
