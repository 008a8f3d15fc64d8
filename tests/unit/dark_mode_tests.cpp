/*
 * Checks three decisions about dark windows: which title bar mechanism a Windows build gets, when
 * a title bar is dark, and how the user's app mode is read. The first two are plain tables of
 * inputs and results. The third goes through the real registry of the current user, so a guard
 * object saves the setting first and writes it back when the test ends.
 */
#include <gtest/gtest.h>

#include <optional>

#include "window/toolkit/dark_mode.h"

TEST(TitleBarTheme, TheMechanismDependsOnTheBuild) {
  struct Case {
    DWORD build;
    TitleBarThemeMethod method;
  };
  // Each change of mechanism is pinned from both sides: 17762 and 17763 differ by one build, as do
  // 18985 and 18986, so an off-by-one comparison fails.
  const Case cases[] = {
      {10240, TitleBarThemeMethod::WindowProperty}, {17134, TitleBarThemeMethod::WindowProperty},
      {17762, TitleBarThemeMethod::WindowProperty}, {17763, TitleBarThemeMethod::DwmAttribute19},
      {18362, TitleBarThemeMethod::DwmAttribute19}, {18985, TitleBarThemeMethod::DwmAttribute19},
      {18986, TitleBarThemeMethod::DwmAttribute20}, {22621, TitleBarThemeMethod::DwmAttribute20},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(title_bar_theme_method(c.build), c.method) << c.build;
  }
}

TEST(TitleBarTheme, IsDarkOnlyInDarkAppModeWithoutHighContrast) {
  struct Case {
    bool dark_app_mode;
    bool high_contrast;
    bool dark;
  };
  const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}, {false, true, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(wants_dark_title_bar(c.dark_app_mode, c.high_contrast), c.dark)
        << "dark app mode " << c.dark_app_mode << ", high contrast " << c.high_contrast;
  }
}

namespace {

constexpr const wchar_t* PERSONALIZE_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* LIGHT_THEME_VALUE = L"AppsUseLightTheme";

// Sets (or removes) the user's app mode setting for a test, and puts the
// earlier state back when it goes.
class AppModeSetting {
 public:
  // A failed read leaves previous_ empty, which the destructor takes to mean that the value should
  // be removed.
  AppModeSetting() {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, PERSONALIZE_KEY, LIGHT_THEME_VALUE, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
        ERROR_SUCCESS) {
      previous_ = value;
    }
  }
  AppModeSetting(const AppModeSetting&) = delete;
  AppModeSetting& operator=(const AppModeSetting&) = delete;
  ~AppModeSetting() { set(previous_); }

  // An empty optional removes the value. One that is already absent counts as success, since the
  // wanted state is reached either way.
  static bool set(std::optional<DWORD> apps_use_light_theme) {
    if (!apps_use_light_theme) {
      const LSTATUS status = RegDeleteKeyValueW(HKEY_CURRENT_USER, PERSONALIZE_KEY, LIGHT_THEME_VALUE);
      return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    const DWORD value = *apps_use_light_theme;
    return RegSetKeyValueW(HKEY_CURRENT_USER, PERSONALIZE_KEY, LIGHT_THEME_VALUE, REG_DWORD, &value, sizeof value) ==
           ERROR_SUCCESS;
  }

 private:
  std::optional<DWORD> previous_;
};

}  // namespace

TEST(AppMode, IsDarkWhenAppsDoNotUseTheLightTheme) {
  // Must exist before the first set() below, or it would save a test value as the user's own. Its
  // destructor also runs when an ASSERT returns early.
  const AppModeSetting restore;
  struct Case {
    std::optional<DWORD> apps_use_light_theme;
    bool dark;
  };
  // A missing value counts as light, the same as 1.
  const Case cases[] = {{0, true}, {1, false}, {std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.apps_use_light_theme ? std::to_string(*c.apps_use_light_theme) : "absent");
    ASSERT_TRUE(AppModeSetting::set(c.apps_use_light_theme));
    EXPECT_EQ(dark_app_mode(), c.dark);
  }
}
