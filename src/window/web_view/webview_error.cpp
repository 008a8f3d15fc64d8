/*
 * Turns a web view failure into one line of text, joining its kind, the quoted call, the HRESULT
 * and the system's message for it.
 */
#include "window/web_view/webview_error.h"

#include <cstdint>

#include "base/text.h"

namespace {

std::string_view kind_of(WebViewFailure failure) {
  switch (failure) {
    case WebViewFailure::Completed: return "CompletionError";
    case WebViewFailure::NullResult: return "NullResult";
    // Shares the return below with any value outside the enumerators.
    case WebViewFailure::Returned: break;
  }
  return "WindowsError";
}

// "0x" and the eight upper-case hexadecimal digits of the HRESULT.
std::string hresult_text(HRESULT result) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  auto bits = static_cast<std::uint32_t>(result);
  std::string text = "0x00000000";
  // Fills from the last digit back to just after "0x", lowest four bits first: 0x80070057 gives 7,
  // 5, 0, 0, 7, 0, 0, 8.
  for (std::size_t digit = text.size() - 1; digit >= 2; --digit, bits >>= 4) {
    text[digit] = DIGITS[bits & 0xF];
  }
  return text;
}

}  // namespace

std::string describe(const WebViewError& error) {
  return "WebView2Error(" + std::string(kind_of(error.failure)) + " { call: " + quoted_text(error.call) +
         ", hresult: " + hresult_text(error.result) +
         ", message: " + quoted_text(system_message(static_cast<DWORD>(error.result))) + " })";
}
