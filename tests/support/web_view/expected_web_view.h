#pragma once

// What the launcher asks of the WebView2 runtime, written out once for the
// unit, web view and end-to-end tests.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/web_view/webview2_trace.h"

// The additional browser arguments of the environment.
inline constexpr wchar_t EXPECTED_BROWSER_ARGUMENTS[] =
    L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required";

// The environment's target compatible browser version.
inline constexpr wchar_t EXPECTED_TARGET_BROWSER_VERSION[] = L"126.0.2592.51";

// The one script injected into every document.
inline constexpr wchar_t EXPECTED_IPC_SCRIPT[] =
    L"Object.defineProperty(window, 'ipc', { value: Object.freeze({ postMessage: s=> "
    L"window.chrome.webview.postMessage(s) }) });";

// The user's first preferred UI language as a locale name, as the system's
// list of preferred UI languages gives it (empty when it gives none).
std::wstring preferred_ui_language();

// The environment's creation and the options it reads, as the stand-in
// runtime traces them; `language` is the environment's language option.
std::vector<TraceCall> expected_environment_calls(std::wstring_view language);

// The host's calls, as the stand-in runtime traces them, in a creation that
// succeeds on a runtime offering every later interface, from the
// environment up to the navigation to `start_url`; `language` is the
// environment's language option.
std::vector<TraceCall> expected_creation_calls(std::wstring_view language, std::wstring_view start_url);

// The controller's bounds as traced for a client area of that size: (0, 0,
// width, height).
TraceCall expected_bounds_call(const RECT& client);

// The calls that complete a creation after the navigation: the controller
// shown, focused and fitted to a client area of that size.
std::vector<TraceCall> expected_showing_calls(const RECT& client);

// The trace without what the runtime does by itself (its selection,
// interface queries, releases, position notices, page loads and
// completions), keeping
// the script's completion: the host's own calls, in order.
std::vector<TraceCall> host_calls(const std::vector<TraceCall>& trace);
