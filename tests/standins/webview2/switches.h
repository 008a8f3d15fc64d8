#pragma once

#include <windows.h>

// What the stand-in WebView2 runtime and the tests that drive it agree on:
// the environment variables that steer it (its switches), the file that
// makes a folder a runtime folder, and how a driver makes its page act.
//
// Each switch is an environment variable, read anew at every environment
// creation (the trace file at every line); unset, the stand-in behaves as
// the runtime does. One switch a paragraph: its value, then what it does.

// "<file>": append one line per call the host makes to the file, flushed
// at once: the options as read through their getters, the folders as
// received (null vs ""), InPrivate, each setting with its value, the
// script, the URL, bounds, visibility, focus moves, position
// notifications, each completion and page event delivered, each page load,
// and each call refused for its thread or a closed controller.
inline constexpr wchar_t STANDIN_TRACE_VARIABLE[] = L"STANDIN_WEBVIEW2_TRACE";

// "1": no runtime is installed, so a creation without a runtime folder
// fails with 0x80070002.
inline constexpr wchar_t STANDIN_NO_RUNTIME_VARIABLE[] = L"STANDIN_WEBVIEW2_NO_RUNTIME";

// "<n>": offer ICoreWebView2Environment up to version n (1 to 10, default
// 10).
inline constexpr wchar_t STANDIN_ENVIRONMENT_VERSION_VARIABLE[] = L"STANDIN_WEBVIEW2_ENVIRONMENT_VERSION";

// "<n>": offer ICoreWebView2Settings up to version n (1 to 9, default 9).
inline constexpr wchar_t STANDIN_SETTINGS_VERSION_VARIABLE[] = L"STANDIN_WEBVIEW2_SETTINGS_VERSION";

// "<call>=<HRESULT>[;...]": that call returns the HRESULT;
// "<call>:completion=<HRESULT>" delivers it as the completion's error
// instead. <call> is the method's name as traced, e.g.
// "Navigate=0x80070057;CreateCoreWebView2EnvironmentWithOptions:completion=0x80004005".
inline constexpr wchar_t STANDIN_FAIL_VARIABLE[] = L"STANDIN_WEBVIEW2_FAIL";

// "<call>[;...]": that getter ("<call>") or completion ("<call>:completion")
// succeeds without handing over its object.
inline constexpr wchar_t STANDIN_NULL_RESULT_VARIABLE[] = L"STANDIN_WEBVIEW2_NULL_RESULT";

// "<ms>": hold back every completion and page event by that long.
inline constexpr wchar_t STANDIN_DELAY_VARIABLE[] = L"STANDIN_WEBVIEW2_DELAY_MS";

// "<ms>": hold back the controller's completion alone by that long, as when
// the browser process takes seconds to start.
inline constexpr wchar_t STANDIN_CONTROLLER_DELAY_VARIABLE[] = L"STANDIN_WEBVIEW2_CONTROLLER_DELAY_MS";

// "1": the controller's completion never comes (its handler is released
// unused; traced "withheld <call>").
inline constexpr wchar_t STANDIN_CONTROLLER_NEVER_COMPLETES_VARIABLE[] = L"STANDIN_WEBVIEW2_CONTROLLER_NEVER_COMPLETES";

// A call whose completion comes in the same pass of the host's message wait
// as a close request: right before its handler runs, WM_CLOSE is sent to the
// creating thread's top-level windows with a caption (traced "close request
// with <call>").
inline constexpr wchar_t STANDIN_CLOSE_WITH_COMPLETION_VARIABLE[] = L"STANDIN_WEBVIEW2_CLOSE_WITH_COMPLETION";

// "1": the host runs elevated. Since runtime 150 the runtime then ignores
// the WEBVIEW2_* variables: here WEBVIEW2_USER_DATA_FOLDER. The folder
// variable is read by the loader, in the host's own process, which the rule
// does not reach; the stand-in loader, which plays the loader too, still
// reads it (traced "elevated host ignores WEBVIEW2_USER_DATA_FOLDER").
inline constexpr wchar_t STANDIN_ELEVATED_HOST_VARIABLE[] = L"STANDIN_WEBVIEW2_ELEVATED_HOST";

// "1": pages are loaded, run and rendered by a headless Chromium (the page
// engine, page_engine.h) instead of being fetched once for their title.
inline constexpr wchar_t STANDIN_PAGE_ENGINE_VARIABLE[] = L"STANDIN_WEBVIEW2_PAGE_ENGINE";

// A fixed-version runtime folder: the browser program, and the runtime
// library whose entry the loader calls, relative to the folder.
inline constexpr wchar_t STANDIN_BROWSER_PROGRAM[] = L"msedgewebview2.exe";
inline constexpr wchar_t STANDIN_RUNTIME_LIBRARY[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// The window class of the page window the stand-in puts into the host's
// window. Its text is the URL it was sent to.
inline constexpr wchar_t STANDIN_PAGE_CLASS[] = L"StandInWebView2Page";

// WM_COPYDATA codes (COPYDATASTRUCT::dwData) a driver sends to the page
// window, from any process. The page then acts through the message queue
// of the thread that created the web view.
// The page posts a message; the data is its value as JSON text in UTF-16
// (a JSON string for window.ipc.postMessage("text")).
inline constexpr ULONG_PTR STANDIN_PAGE_POSTS_MESSAGE = 1;
// The page calls window.close(); no data.
inline constexpr ULONG_PTR STANDIN_PAGE_CLOSES_WINDOW = 2;
