#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Why the web view could not be created: the call that failed, directly or
// through its completion, and the HRESULT it reported.
struct WebViewError {
  std::string_view call;
  HRESULT result;
};

// One line, kind first and details in parentheses, e.g.
// WebView2Error(WindowsError { call: "Navigate", hresult: 0x80070057, message: "..." })
std::string describe(const WebViewError& error);
