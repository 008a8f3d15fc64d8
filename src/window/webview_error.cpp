/*
 * Formats a failed call as one line, always with the kind WindowsError.
 */
#include "window/webview_error.h"

#include <cstdio>

#include "launcher/text.h"

std::string describe(const WebViewError& error) {
  char hresult[16];
  // Ten characters and the terminator fit the buffer.
  std::snprintf(hresult, sizeof hresult, "0x%08lX", static_cast<unsigned long>(error.result));
  return "WebView2Error(WindowsError { call: " + quoted_text(error.call) + ", hresult: " + hresult +
         ", message: " + quoted_text(system_message(static_cast<DWORD>(error.result))) + " })";
}
