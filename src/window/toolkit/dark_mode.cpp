#include "window/toolkit/dark_mode.h"

#include <optional>

#include "base/system_function.h"

namespace {

constexpr DWORD FIRST_DARK_MODE_BUILD = 17763;
constexpr DWORD FIRST_ATTRIBUTE_20_BUILD = 18986;
constexpr DWORD DWM_ATTRIBUTE_DARK_MODE_BEFORE_20H1 = 19;
constexpr DWORD DWM_ATTRIBUTE_DARK_MODE = 20;

// uxtheme.dll ordinals, present from build 17763 on.
constexpr WORD REFRESH_IMMERSIVE_COLOR_POLICY_STATE = 104;
constexpr WORD ALLOW_DARK_MODE_FOR_WINDOW = 133;
// AllowDarkModeForApp(true) on build 17763, SetPreferredAppMode(AllowDark)
// from 18362 on: the same ordinal, and 1 means "allow" for both.
constexpr WORD ALLOW_DARK_MODE_FOR_APP = 135;
constexpr int ALLOW_DARK = 1;

constexpr const wchar_t* DARK_MODE_PROPERTY = L"UseImmersiveDarkModeColors";

using AllowDarkModeForAppFunction = int(WINAPI*)(int);
using RefreshImmersiveColorPolicyStateFunction = void(WINAPI*)();
using AllowDarkModeForWindowFunction = bool(WINAPI*)(HWND, bool);
using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
using DwmSetWindowAttributeFunction = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

template <typename Function>
Function uxtheme_function(WORD ordinal) {
  // MAKEINTRESOURCEA puts the ordinal in the low word of a name pointer, the form GetProcAddress
  // takes for exports without a name.
  return system_library_function<Function>(L"uxtheme.dll", MAKEINTRESOURCEA(ordinal));
}

// The build number on Windows 10 and later; none on older systems.
std::optional<DWORD> windows_10_build() {
  // RtlGetVersion reports the real version whatever the executable's
  // manifest says (this one has none).
  const auto rtl_get_version = loaded_system_function<RtlGetVersionFunction>("ntdll", "RtlGetVersion");
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // The order matters: the pointer is tested before the call, and the version is read only after a
  // status of 0, which means success.
  if (rtl_get_version == nullptr || rtl_get_version(&version) != 0 || version.dwMajorVersion < 10) {
    return std::nullopt;
  }
  return version.dwBuildNumber;
}

// High contrast is on; a failing query counts as off.
bool high_contrast_on() {
  HIGHCONTRASTA high_contrast{};
  // The system call requires the structure's size to be filled in beforehand.
  high_contrast.cbSize = sizeof high_contrast;
  return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof high_contrast, &high_contrast, 0) &&
         (high_contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

bool dark_mode_offered() {
  // No build number, from an older system or a failed query, counts as not offered.
  const std::optional<DWORD> build = windows_10_build();
  return build && *build >= FIRST_DARK_MODE_BUILD;
}

}  // namespace

void allow_dark_mode_for_process() {
  if (!dark_mode_offered()) {
    return;
  }
  if (const auto allow = uxtheme_function<AllowDarkModeForAppFunction>(ALLOW_DARK_MODE_FOR_APP)) {
    allow(ALLOW_DARK);
  }
  if (const auto refresh =
          uxtheme_function<RefreshImmersiveColorPolicyStateFunction>(REFRESH_IMMERSIVE_COLOR_POLICY_STATE)) {
    refresh();
  }
}

void allow_dark_mode_for_window(HWND window) {
  if (!dark_mode_offered()) {
    return;
  }
  if (const auto allow = uxtheme_function<AllowDarkModeForWindowFunction>(ALLOW_DARK_MODE_FOR_WINDOW)) {
    allow(window, true);
  }
}

TitleBarThemeMethod title_bar_theme_method(DWORD build) {
  // Each bound belongs to the newer mechanism: 17762 gets the property, 17763 and 18985 get
  // attribute 19, and 18986 gets attribute 20.
  if (build < FIRST_DARK_MODE_BUILD) {
    return TitleBarThemeMethod::WindowProperty;
  }
  return build < FIRST_ATTRIBUTE_20_BUILD ? TitleBarThemeMethod::DwmAttribute19 : TitleBarThemeMethod::DwmAttribute20;
}

bool wants_dark_title_bar(bool dark_app_mode, bool high_contrast) { return dark_app_mode && !high_contrast; }

void set_title_bar_theme(HWND window, TitleBarThemeMethod method, bool dark) {
  if (method == TitleBarThemeMethod::WindowProperty) {
    // The property's value is the flag itself, not a handle.
    static_cast<void>(SetPropW(window, DARK_MODE_PROPERTY, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(dark))));
    return;
  }
  const BOOL value = dark ? TRUE : FALSE;
  const DWORD attribute =
      method == TitleBarThemeMethod::DwmAttribute19 ? DWM_ATTRIBUTE_DARK_MODE_BEFORE_20H1 : DWM_ATTRIBUTE_DARK_MODE;
  // Looked up here, as uxtheme's functions are, so that only a system that
  // themes its title bars through the attribute loads dwmapi.
  if (const auto set_attribute =
          system_library_function<DwmSetWindowAttributeFunction>(L"dwmapi.dll", "DwmSetWindowAttribute")) {
    static_cast<void>(set_attribute(window, attribute, &value, sizeof value));
  }
}

void forget_title_bar_theme(HWND window) { static_cast<void>(RemovePropW(window, DARK_MODE_PROPERTY)); }

bool dark_app_mode() {
  // Starts as light, and the status is checked too, so a missing value or one that is not a DWORD
  // means not dark.
  DWORD apps_use_light_theme = 1;
  DWORD size = sizeof apps_use_light_theme;
  const LSTATUS status =
      RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                   L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &apps_use_light_theme, &size);
  return status == ERROR_SUCCESS && apps_use_light_theme == 0;
}

void apply_title_bar_theme(HWND window) {
  if (const std::optional<DWORD> build = windows_10_build()) {
    set_title_bar_theme(window, title_bar_theme_method(*build),
                        wants_dark_title_bar(dark_app_mode(), high_contrast_on()));
  }
}
