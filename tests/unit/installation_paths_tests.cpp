#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "base/module_path.h"
#include "launcher/installation_paths.h"
#include "support/system/environment.h"
#include "support/system/test_constants.h"

TEST(InstallDir, IsTheModuleDirectoryOrDot) {
  struct Case {
    std::optional<std::wstring_view> module;
    std::wstring_view install_dir;
  };
  const Case cases[] = {
      {L"C:\\Apps\\L\\launcher.exe", L"C:\\Apps\\L"},
      {L"C:\\launcher.exe", L"C:\\"},
      {L"\\\\?\\C:\\deep\\launcher.exe", L"\\\\?\\C:\\deep"},
      {L"launcher.exe", L"."},
      {L"", L"."},
      {std::nullopt, L"."},
  };
  for (const Case& c : cases) {
    const auto module = c.module ? std::optional<std::wstring>(*c.module) : std::nullopt;
    EXPECT_EQ(install_dir_of(module), c.install_dir);
  }
}

TEST(InstallDir, OfThisProcessIsWhereItsExecutableLies) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  const std::wstring expected(buffer, length);
  ASSERT_EQ(module_path(nullptr), expected);
  EXPECT_EQ(install_dir() + L"\\unit_tests.exe", expected);
}

TEST(ModulePath, IsTheFileOfTheModuleAsked) {
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  ASSERT_NE(kernel32, nullptr);
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(kernel32, buffer, MAX_PATH);
  ASSERT_GT(length, 0u);
  EXPECT_EQ(module_path(kernel32), std::wstring(buffer, length));
}

TEST(LocalPaths, AreBuiltFromInstallDirAndDataBase) {
  struct Case {
    std::wstring_view install_dir;
    std::wstring_view data_dir_base;
    LocalPaths expected;
  };
  const Case cases[] = {
      {L"C:\\Apps\\L",
       L"C:\\Users\\u\\AppData\\Local",
       {L"C:\\Apps\\L\\rove.exe", L"C:\\Apps\\L\\assets", L"C:\\Users\\u\\AppData\\Local\\lumatrove\\state",
        L"C:\\Users\\u\\AppData\\Local\\lumatrove\\logs"}},
      {L"C:\\",
       L"C:\\Users\\u\\AppData\\Local\\",
       {L"C:\\rove.exe", L"C:\\assets", L"C:\\Users\\u\\AppData\\Local\\lumatrove\\state",
        L"C:\\Users\\u\\AppData\\Local\\lumatrove\\logs"}},
      {L".", L".", {L".\\rove.exe", L".\\assets", L".\\lumatrove\\state", L".\\lumatrove\\logs"}},
      {L"D:\\My Apps",
       L"",
       {L"D:\\My Apps\\rove.exe", L"D:\\My Apps\\assets", L"lumatrove\\state", L"lumatrove\\logs"}},
  };
  for (const Case& c : cases) {
    const LocalPaths paths = local_paths(c.install_dir, c.data_dir_base);
    EXPECT_EQ(paths.server_exe, c.expected.server_exe);
    EXPECT_EQ(paths.assets_dir, c.expected.assets_dir);
    EXPECT_EQ(paths.state_dir, c.expected.state_dir);
    EXPECT_EQ(paths.logs_dir, c.expected.logs_dir);
  }
}

TEST(DataBase, IsLocalAppDataOrDotWhenUnusable) {
  const std::wstring long_value =
      L"C:\\" + long_component(L'x') + L"\\" + long_component(L'y') + L"\\" + long_component(L'z');
  struct Case {
    const wchar_t* value;
    std::wstring_view base;
  };
  const Case cases[] = {
      {L"C:\\Users\\u\\AppData\\Local", L"C:\\Users\\u\\AppData\\Local"},
      {L"C:\\Users\\u\\AppData\\Local\\", L"C:\\Users\\u\\AppData\\Local\\"},
      {L"  %TEMP% \"q\" ", L"  %TEMP% \"q\" "},
      {long_value.c_str(), long_value},
      {L"", L""},
      {nullptr, L"."},
      {L"C:\\bad\xD800half", L"."},
  };
  for (const Case& c : cases) {
    const ScopedEnvironmentVariable variable(L"LOCALAPPDATA",
                                             c.value ? std::optional<std::wstring>(c.value) : std::nullopt);
    EXPECT_EQ(data_dir_base(), c.base) << (c.value ? c.value : L"(unset)");
  }
}
