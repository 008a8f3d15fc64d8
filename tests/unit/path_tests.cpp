#include <gtest/gtest.h>

#include <string>

#include "base/path.h"
#include "support/system/current_directory.h"
#include "support/system/test_constants.h"

TEST(ParentPath, FollowsTheTextRules) {
  struct Case {
    std::wstring_view path;
    std::optional<std::wstring_view> parent;
  };
  const Case cases[] = {
      {L"C:\\Apps\\L\\launcher.exe", L"C:\\Apps\\L"},
      {L"C:\\launcher.exe", L"C:\\"},
      {L"C:/Apps/L/launcher.exe", L"C:/Apps/L"},
      {L"C:\\Apps\\\\L\\\\", L"C:\\Apps"},
      {L"C:\\Apps\\L\\", L"C:\\Apps"},
      {L"launcher.exe", L""},
      {L"lumatrove\\state", L"lumatrove"},
      {L".\\lumatrove", L"."},
      {L"C:launcher.exe", L"C:"},
      {L"\\\\server\\share\\launcher.exe", L"\\\\server\\share\\"},
      {L"\\\\?\\C:\\Apps\\launcher.exe", L"\\\\?\\C:\\Apps"},
      {L"\\\\?\\C:\\launcher.exe", L"\\\\?\\C:\\"},
      {L"\\\\?\\UNC\\server\\share\\l.exe", L"\\\\?\\UNC\\server\\share\\"},
      {L"\\launcher.exe", L"\\"},
      {L"C:\\", std::nullopt},
      {L"C:", std::nullopt},
      {L"\\", std::nullopt},
      {L"\\\\server\\share\\", std::nullopt},
      {L"\\\\?\\C:\\", std::nullopt},
      {L"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<std::wstring> parent = parent_path(c.path);
    ASSERT_EQ(parent.has_value(), c.parent.has_value()) << std::wstring(c.path);
    if (parent) {
      EXPECT_EQ(*parent, *c.parent) << std::wstring(c.path);
    }
  }
}

TEST(JoinPath, AddsExactlyOneSeparator) {
  struct Case {
    std::wstring_view base;
    std::wstring_view joined;
  };
  // A bare C: gets no separator, because C:webview2 is relative to that drive's current directory
  // and C:\webview2 is not. A separator already at the end is kept in its own style, while an
  // added one is a backslash.
  const Case cases[] = {
      {L"C:\\Apps\\L", L"C:\\Apps\\L\\webview2"},
      {L"C:\\", L"C:\\webview2"},
      {L"C:", L"C:webview2"},
      {L"C:\\Apps\\L\\", L"C:\\Apps\\L\\webview2"},
      {L"C:/Apps/L/", L"C:/Apps/L/webview2"},
      {L"C:/Apps/L", L"C:/Apps/L\\webview2"},
      {L".", L".\\webview2"},
      {L"", L"webview2"},
      {L"\\\\server\\share", L"\\\\server\\share\\webview2"},
      {L"\\\\?\\C:\\Apps\\\\L\\", L"\\\\?\\C:\\Apps\\L\\webview2"},
      {L"\\\\?\\C:\\", L"\\\\?\\C:\\webview2"},
      {L"\\\\?\\UNC\\server\\share\\dir", L"\\\\?\\UNC\\server\\share\\dir\\webview2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_path(c.base, L"webview2"), c.joined) << std::wstring(c.base);
  }
}

TEST(PathForFileCalls, MakesRelativeAndLongPathsAbsoluteAndExtended) {
  const std::wstring long_path =
      L"C:\\" + long_component(L'a') + L"\\" + long_component(L'b') + L"\\" + long_component(L'c');
  EXPECT_EQ(path_for_file_calls(L"C:\\short\\path"), L"C:\\short\\path");
  EXPECT_EQ(path_for_file_calls(L"\\\\server\\share\\x"), L"\\\\server\\share\\x");
  EXPECT_EQ(path_for_file_calls(L"\\\\?\\C:\\x"), L"\\\\?\\C:\\x");
  EXPECT_EQ(path_for_file_calls(long_path), L"\\\\?\\" + long_path);
  EXPECT_EQ(path_for_file_calls(L"\\\\server\\share\\" + long_path.substr(3)),
            L"\\\\?\\UNC\\server\\share\\" + long_path.substr(3));
  EXPECT_EQ(path_for_file_calls(L"lumatrove\\state"), L"\\\\?\\" + current_directory() + L"\\lumatrove\\state");
  EXPECT_EQ(path_for_file_calls(L".\\lumatrove/logs"), L"\\\\?\\" + current_directory() + L"\\lumatrove\\logs");
}
