#pragma once

#include <windows.h>

#include <optional>

// Following the user's light or dark app mode. Windows offers dark windows
// from Windows 10 build 17763 on, through calls of uxtheme.dll that it
// exports by ordinal only; they are looked up at run time and used only on
// builds that have them. The title bar's theme is set through the window
// manager, with a mechanism that depends on the build.

// The build number on Windows 10 and later; none on older systems.
std::optional<DWORD> windows_10_build();

// Lets the process's windows follow the dark app mode, where offered.
void allow_dark_mode_for_process();

// Lets this window follow the dark app mode, where offered.
void allow_dark_mode_for_window(HWND window);

enum class TitleBarThemeMethod {
  WindowProperty,   // the "UseImmersiveDarkModeColors" property, before build 17763
  DwmAttribute19,   // DwmSetWindowAttribute 19, before build 18986
  DwmAttribute20,   // DwmSetWindowAttribute 20 (DWMWA_USE_IMMERSIVE_DARK_MODE)
};

TitleBarThemeMethod title_bar_theme_method(DWORD build);

// Dark only when the app mode is dark and high contrast is off.
bool wants_dark_title_bar(bool dark_app_mode, bool high_contrast);

// Sets a light or dark title bar; failures are ignored.
void set_title_bar_theme(HWND window, TitleBarThemeMethod method, bool dark);

// Removes what set_title_bar_theme left on the window (its property), before
// the window goes.
void forget_title_bar_theme(HWND window);

// The user's app mode is dark (AppsUseLightTheme is 0).
bool dark_app_mode();

// High contrast is on; a failing query counts as off.
bool high_contrast_on();

// Gives the window the title bar the user's settings call for, on Windows 10
// and later; called again whenever the system's settings change.
void apply_title_bar_theme(HWND window);
