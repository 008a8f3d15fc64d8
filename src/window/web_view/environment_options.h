#pragma once

#include <string>

#include "base/com_ptr.h"
#include "window/web_view/webview2_interfaces.h"

// The oldest runtime the launcher's pages are written for.
inline constexpr wchar_t TARGET_BROWSER_VERSION[] = L"126.0.2592.51";

// What the environment options object answers through its getters.
struct EnvironmentOptionValues {
  std::wstring additional_browser_arguments;
  std::wstring language;
  std::wstring target_compatible_browser_version;
  BOOL allow_single_sign_on_using_os_primary_account = FALSE;
};

// The browser's command-line switches: features the launcher turns off, and
// media that may play without a user gesture.
std::wstring launcher_browser_arguments();

// The user's default UI language as a locale name ("fr-FR", or a neutral
// name such as "fr"); empty when the system cannot name it.
std::wstring user_ui_language();

// The launcher's values: its browser arguments, the user's UI language, the
// target version and no single sign-on with the system's account.
EnvironmentOptionValues launcher_environment_options();

// A new options object (one reference) answering with `values`. Each string
// getter returns a fresh CoTaskMemAlloc copy, which the caller frees.
UniqueComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values);
