#include <gtest/gtest.h>

#include "window/web_view/web_view_error.h"

TEST(WebViewErrorDescription, IsOneLineWithKindCallHresultAndMessage) {
  struct Case {
    WebViewError error;
    std::string expected_start;
    // The system's message for the code as Wine 8 and as an English Windows
    // word it; "unknown error" where the system has none.
    std::string_view wine_message;
    std::string_view windows_message;
  };
  const Case cases[] = {
      {{"CreateCoreWebView2EnvironmentWithOptions", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), WebViewFailure::Returned},
       "WebView2Error(WindowsError { call: \"CreateCoreWebView2EnvironmentWithOptions\", hresult: 0x80070002, ",
       "File not found.",
       "The system cannot find the file specified."},
      {{"CreateCoreWebView2ControllerWithOptions", E_ABORT, WebViewFailure::Completed},
       "WebView2Error(CompletionError { call: \"CreateCoreWebView2ControllerWithOptions\", hresult: 0x80004004, ",
       "unknown error",
       "Operation aborted"},
      {{"get_CoreWebView2", E_POINTER, WebViewFailure::NullResult},
       "WebView2Error(NullResult { call: \"get_CoreWebView2\", hresult: 0x80004003, ",
       "unknown error",
       "Invalid pointer"},
      {{"Navigate", E_INVALIDARG, WebViewFailure::Returned},
       "WebView2Error(WindowsError { call: \"Navigate\", hresult: 0x80070057, ",
       "Invalid parameter.",
       "The parameter is incorrect."},
      {{"put_Bounds", 0x0000ABCD, WebViewFailure::Returned},
       "WebView2Error(WindowsError { call: \"put_Bounds\", hresult: 0x0000ABCD, ",
       "unknown error",
       "unknown error"},
  };
  for (const Case& c : cases) {
    const std::string description = describe(c.error);
    const auto with_message = [&](std::string_view message) {
      return c.expected_start + "message: \"" + std::string(message) + "\" })";
    };
    EXPECT_TRUE(description == with_message(c.wine_message) || description == with_message(c.windows_message))
        << description;
  }
}

// Small and negative results get the same width: S_FALSE is 1 and is written 0x00000001, while
// ERROR_INVALID_STATE, 5023 or 0x139F, becomes 0x8007139F.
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
    // The separators on both sides belong to the search, so a number with extra digits would not
    // match.
    EXPECT_NE(description.find(", hresult: " + std::string(c.text) + ", "), std::string::npos) << description;
  }
}
