#include <gtest/gtest.h>

#include "base/text.h"
#include "window/web_view/web_view_error.h"

TEST(WebViewErrorDescription, IsOneLineWithKindCallHresultAndMessage) {
  struct Case {
    WebViewError error;
    std::string expected_start;
  };
  const Case cases[] = {
      {{"CreateCoreWebView2EnvironmentWithOptions", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), WebViewFailure::Returned},
       "WebView2Error(WindowsError { call: \"CreateCoreWebView2EnvironmentWithOptions\", hresult: 0x80070002, "},
      {{"CreateCoreWebView2ControllerWithOptions", E_ABORT, WebViewFailure::Completed},
       "WebView2Error(CompletionError { call: \"CreateCoreWebView2ControllerWithOptions\", hresult: 0x80004004, "},
      {{"get_CoreWebView2", E_POINTER, WebViewFailure::NullResult},
       "WebView2Error(NullResult { call: \"get_CoreWebView2\", hresult: 0x80004003, "},
      {{"Navigate", E_INVALIDARG, WebViewFailure::Returned},
       "WebView2Error(WindowsError { call: \"Navigate\", hresult: 0x80070057, "},
      {{"put_Bounds", 0x0000ABCD, WebViewFailure::Returned},
       "WebView2Error(WindowsError { call: \"put_Bounds\", hresult: 0x0000ABCD, "},
  };
  for (const Case& c : cases) {
    // The message is the system's own text for the code, in the user's language.
    const std::string message = quoted_text(system_message(static_cast<DWORD>(c.error.result)));
    EXPECT_EQ(describe(c.error), c.expected_start + "message: " + message + " })");
    EXPECT_EQ(describe(c.error).find('\n'), std::string::npos);
  }
}

TEST(WebViewErrorDescription, WritesTheHresultAsEightUpperCaseHexadecimalDigits) {
  struct Case {
    HRESULT result;
    std::string_view text;
  };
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
