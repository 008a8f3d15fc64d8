/*
 * Checks the text describe() builds for a WebViewError: one test compares whole descriptions for
 * the three failure kinds used here, the other looks only at the hresult field.
 */
#include <gtest/gtest.h>

#include "base/text.h"
#include "window/web_view/webview_error.h"

TEST(WebViewErrorDescription, IsOneLineWithKindCallHresultAndMessage) {
  struct Case {
    WebViewError error;
    std::string kind;
  };
  const Case cases[] = {
      {{"CreateCoreWebView2EnvironmentWithOptions", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), WebViewFailure::Returned},
       "WindowsError"},
      {{"CreateCoreWebView2ControllerWithOptions", E_ABORT, WebViewFailure::Completed}, "CompletionError"},
      {{"get_CoreWebView2", E_POINTER, WebViewFailure::NullResult}, "NullResult"},
      {{"Navigate", E_INVALIDARG, WebViewFailure::Returned}, "WindowsError"},
  };
  for (const Case& c : cases) {
    char hresult[16];
    // %08lX takes an unsigned long and HRESULT is signed, hence the cast; "0x", eight digits and
    // the terminator are 11 bytes, so 16 are enough.
    std::snprintf(hresult, sizeof hresult, "0x%08lX", static_cast<unsigned long>(c.error.result));
    // Looked up instead of written as a literal, so the test does not fix the wording of the
    // message.
    const std::string message = system_message(static_cast<DWORD>(c.error.result));
    EXPECT_EQ(describe(c.error), "WebView2Error(" + c.kind + " { call: \"" + std::string(c.error.call) +
                                     "\", hresult: " + hresult + ", message: " + quoted_text(message) + " })");
    EXPECT_EQ(describe(c.error).find('\n'), std::string::npos);
  }
}

TEST(WebViewErrorDescription, WritesTheHresultAsEightUpperCaseHexadecimalDigits) {
  struct Case {
    HRESULT result;
    std::string_view text;
  };
  // ERROR_INVALID_STATE is 5023, 0x139F, which HRESULT_FROM_WIN32 puts under 0x8007; S_FALSE is 1
  // and needs seven padding zeros; 0xFEDCBA98 holds each letter from A to F.
  const Case cases[] = {
      {HRESULT_FROM_WIN32(ERROR_INVALID_STATE), "0x8007139F"},
      {static_cast<HRESULT>(0xFEDCBA98), "0xFEDCBA98"},
      {S_FALSE, "0x00000001"},
  };
  for (const Case& c : cases) {
    const std::string description = describe(WebViewError{"Navigate", c.result, WebViewFailure::Returned});
    EXPECT_NE(description.find(", hresult: " + std::string(c.text) + ", "), std::string::npos) << description;
  }
}
