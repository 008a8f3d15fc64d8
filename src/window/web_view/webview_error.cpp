#include "window/web_view/webview_error.h"

#include <cstdio>

#include "base/text.h"

namespace {

std::string_view kind_of(WebViewFailure failure) {
  switch (failure) {
    case WebViewFailure::Completed: return "CompletionError";
    case WebViewFailure::NullResult: return "NullResult";
    case WebViewFailure::Returned: break;
  }
  return "WindowsError";
}

}  // namespace

std::string describe(const WebViewError& error) {
  char hresult[16];
  std::snprintf(hresult, sizeof hresult, "0x%08lX", static_cast<unsigned long>(error.result));
  return "WebView2Error(" + std::string(kind_of(error.failure)) + " { call: " + quoted_text(error.call) +
         ", hresult: " + hresult + ", message: " + quoted_text(system_message(static_cast<DWORD>(error.result))) +
         " })";
}
