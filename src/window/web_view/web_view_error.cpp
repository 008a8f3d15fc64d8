#include "window/web_view/web_view_error.h"

#include <cstdint>

#include "base/text.h"

namespace {

std::string_view kind_of(WebViewFailure failure) {
  switch (failure) {
    case WebViewFailure::Completed:
    case WebViewFailure::GivenUp:
      return "CompletionError";
    case WebViewFailure::NullResult:
      return "NullResult";
    case WebViewFailure::Returned:
      break;
  }
  return "WindowsError";
}

// "0x" and the eight upper-case hexadecimal digits of the HRESULT.
std::string hresult_text(HRESULT result) {
  // The cast keeps the bits of the signed HRESULT: -2147024809 is printed as 0x80070057.
  return "0x" + hex_digits(static_cast<std::uint32_t>(result), 8, HexLetters::Upper);
}

}  // namespace

std::string describe(const WebViewError& error) {
  return "WebView2Error(" + std::string(kind_of(error.failure)) + " { call: " + quoted_text(error.call) +
         ", hresult: " + hresult_text(error.result) +
         ", message: " + quoted_text(system_message(static_cast<DWORD>(error.result))) + " })";
}
