#pragma once

#include <windows.h>

#include <string_view>
#include <variant>

#include "base/com_ptr.h"
#include "window/web_view/web_view_error.h"
#include "window/web_view/webview2_interfaces.h"

// The window class of the child window that holds the web view.
inline constexpr wchar_t WEB_VIEW_HOST_CLASS[] = L"LumatroveWebViewHost";

// The script every document runs before its own: it gives pages a frozen
// window.ipc whose postMessage forwards to the host.
inline constexpr wchar_t IPC_SCRIPT[] =
    L"Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s=> "
    L"window.chrome.webview.postMessage(s) }) });";

// A web view in its host window. The host window belongs to main_window and
// goes with it (or earlier, when a page closes itself).
struct WebView {
  HWND host_window = nullptr;
  UniqueComPtr<ICoreWebView2Controller> controller;
  UniqueComPtr<ICoreWebView2> web_view;
};

using WebViewResult = std::variant<WebView, WebViewError>;

// Creates the web view that fills `main_window`'s client area and opens
// `start_url`. Runs on the thread of `main_window` and dispatches its
// messages while it waits for the runtime. On failure, what was made is
// released again, except a host window already created, which stays. When
// main_window is asked to close while the creation waits, the waits end and
// the creation gives back what it has made, without an error: the close
// request, held by main_window, ends the launcher once its loop runs.
[[nodiscard]] WebViewResult create_web_view(HWND main_window, std::wstring_view start_url);
