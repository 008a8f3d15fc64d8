#pragma once

#include <windows.h>

// Calls a floor program adds to the minimal WebView2 host, made on its main
// window around ShowWindow; either may be null.
struct HostWindowCalls {
  void (*before_show)(HWND window) = nullptr;
  void (*after_show)(HWND window) = nullptr;
};

// Runs the minimal WebView2 host with a main window of this title until the
// window is closed, and returns the program's exit code. Called once, from
// main.
int run_web_view_host(const wchar_t* title, const HostWindowCalls& calls);
