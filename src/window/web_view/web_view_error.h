#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// How the failing call reported its failure.
enum class WebViewFailure {
  Returned,    // the call returned a failing HRESULT
  Completed,   // its completion arrived with a failing error code
  NullResult,  // it reported success but handed over no object (E_POINTER)
  GivenUp,     // its wait was given up by a close request (E_ABORT): nothing failed
};

// Why the web view could not be created: the call that failed, the HRESULT
// it reported and how it reported it.
struct WebViewError {
  std::string_view call;
  HRESULT result;
  WebViewFailure failure = WebViewFailure::Returned;
};

// One line, kind first and details in parentheses, e.g.
// WebView2Error(WindowsError { call: "Navigate", hresult: 0x80070057, message: "..." })
// with CompletionError or NullResult in place of WindowsError for the other
// ways of failing.
std::string describe(const WebViewError& error);
