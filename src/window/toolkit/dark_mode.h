#pragma once

#include <windows.h>

// Following the user's light or dark app mode. Windows offers dark windows
// from Windows 10 build 17763 on, through calls of uxtheme.dll that it
// exports by ordinal only; they are looked up at run time and used only on
// builds that have them. The title bar's theme is set through the window
// manager, with a mechanism that depends on the build.

// What the window uses.

// Lets the process's windows follow the dark app mode, where offered.
void allow_dark_mode_for_process();

// Lets this window follow the dark app mode, where offered.
void allow_dark_mode_for_window(HWND window);

// Gives the window the title bar the user's settings call for, on Windows 10
// and later; called again whenever the system's settings change.
void apply_title_bar_theme(HWND window);

// Removes what apply_title_bar_theme left on the window (its property),
// before the window goes.
void forget_title_bar_theme(HWND window);

// The steps of apply_title_bar_theme, each shown on its own by the tests.

enum class TitleBarThemeMethod {
  WindowProperty,  // the "UseImmersiveDarkModeColors" property, before build 17763
  DwmAttribute19,  // DwmSetWindowAttribute 19, before build 18986
  DwmAttribute20,  // DwmSetWindowAttribute 20 (DWMWA_USE_IMMERSIVE_DARK_MODE)
};

TitleBarThemeMethod title_bar_theme_method(DWORD build);

// Dark only when the app mode is dark and high contrast is off.
bool wants_dark_title_bar(bool dark_app_mode, bool high_contrast);

// Sets a light or dark title bar; failures are ignored.
void set_title_bar_theme(HWND window, TitleBarThemeMethod method, bool dark);

// The user's app mode is dark (AppsUseLightTheme is 0).
bool dark_app_mode();
