#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "launcher/paths.h"
#include "support/current_directory.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace {

// Sets an environment variable for one test and restores it afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    // 32768 characters hold the longest value Windows allows, with its terminator.
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    // The length is 0 for an empty variable as well as for an unset one. Only together with
    // ERROR_ENVVAR_NOT_FOUND does it leave saved_ without a value.
    if (length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
      saved_ = std::wstring(buffer, length);
    }
    // A null value removes the variable, which is how the unset case is made.
    SetEnvironmentVariableW(name, value);
  }
  // A copy would restore the old value a second time, possibly over a later change.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { SetEnvironmentVariableW(name_, saved_ ? saved_->c_str() : nullptr); }

 private:
  // Only the pointer is kept, so the name must outlive this object; a string literal does.
  const wchar_t* name_;
  std::optional<std::wstring> saved_;
};

std::wstring long_component(wchar_t letter) { return std::wstring(100, letter); }

}  // namespace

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
    // The table holds views, while install_dir_of takes an optional string. An empty optional
    // stands for a module path that could not be had, which gives the same dot as a path without a
    // directory.
    const auto module = c.module ? std::optional<std::wstring>(*c.module) : std::nullopt;
    EXPECT_EQ(install_dir_of(module), c.install_dir);
  }
}

TEST(InstallDir, OfThisProcessIsWhereItsExecutableLies) {
  wchar_t buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  const std::wstring expected(buffer, length);
  ASSERT_EQ(module_path(), expected);
  // Ties the result to the test program's name, unit_tests.exe, and to its lying in a folder below
  // the drive's root, where the directory has no trailing separator.
  EXPECT_EQ(install_dir() + L"\\unit_tests.exe", expected);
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
      {L"D:\\My Apps", L"", {L"D:\\My Apps\\rove.exe", L"D:\\My Apps\\assets", L"lumatrove\\state", L"lumatrove\\logs"}},
  };
  for (const Case& c : cases) {
    // The first two paths come from the install directory, the last two from the data base. An
    // empty base adds no separator, so lumatrove\state stays relative.
    const LocalPaths paths = local_paths(c.install_dir, c.data_dir_base);
    EXPECT_EQ(paths.server_exe, c.expected.server_exe);
    EXPECT_EQ(paths.assets_dir, c.expected.assets_dir);
    EXPECT_EQ(paths.state_dir, c.expected.state_dir);
    EXPECT_EQ(paths.logs_dir, c.expected.logs_dir);
  }
}

TEST(DataBase, IsLocalAppDataOrDotWhenUnusable) {
  // 305 characters in all: a value beyond MAX_PATH must be neither cut nor refused.
  const std::wstring long_value = L"C:\\" + long_component(L'x') + L"\\" + long_component(L'y') + L"\\" +
                                  long_component(L'z');
  struct Case {
    const wchar_t* value;
    std::wstring_view base;
  };
  // Values are taken as they stand, with blanks, quotes and percent signs, and an empty one stays
  // empty. Only an unset variable or one with an unpaired surrogate, here 0xD800, gives the dot.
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
    // Ends with each pass of the loop, so the next case starts from the original environment.
    const ScopedVariable variable(L"LOCALAPPDATA", c.value);
    EXPECT_EQ(data_dir_base(), c.base) << (c.value ? c.value : L"(unset)");
  }
}

TEST(PathForFileCalls, MakesRelativeAndLongPathsAbsoluteAndExtended) {
  const std::wstring long_path = L"C:\\" + long_component(L'a') + L"\\" + long_component(L'b') + L"\\" +
                                 long_component(L'c');
  EXPECT_EQ(path_for_file_calls(L"C:\\short\\path"), L"C:\\short\\path");
  EXPECT_EQ(path_for_file_calls(L"\\\\server\\share\\x"), L"\\\\server\\share\\x");
  EXPECT_EQ(path_for_file_calls(L"\\\\?\\C:\\x"), L"\\\\?\\C:\\x");
  EXPECT_EQ(path_for_file_calls(long_path), L"\\\\?\\" + long_path);
  EXPECT_EQ(path_for_file_calls(L"\\\\server\\share\\" + long_path.substr(3)),
            L"\\\\?\\UNC\\server\\share\\" + long_path.substr(3));
  EXPECT_EQ(path_for_file_calls(L"lumatrove\\state"), L"\\\\?\\" + current_directory() + L"\\lumatrove\\state");
  EXPECT_EQ(path_for_file_calls(L".\\lumatrove/logs"), L"\\\\?\\" + current_directory() + L"\\lumatrove\\logs");
}

TEST(IsDirectory, AcceptsDirectoriesAndLinksToThemOnly) {
  const TempDir temp;
  ASSERT_TRUE(make_directory(temp / L"dir"));
  ASSERT_TRUE(write_file(temp / L"file", "x"));
  const std::wstring long_dir = temp / long_component(L'd') + L"\\" + long_component(L'e') + L"\\" +
                                long_component(L'f');
  ASSERT_EQ(create_directory_all(long_dir), static_cast<DWORD>(ERROR_SUCCESS));

  struct Case {
    std::wstring path;
    bool directory;
  };
  const Case cases[] = {
      {temp / L"dir", true},
      {temp / L"dir\\", true},
      {temp / L"file", false},
      {temp / L"missing", false},
      {temp / L"missing\\deeper", false},
      {long_dir, true},
      {L"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_directory(c.path), c.directory) << c.path;
  }
}

TEST(IsDirectory, FollowsLinksWhereTheSystemCanMakeThem) {
  const TempDir temp;
  ASSERT_TRUE(make_directory(temp / L"target"));
  ASSERT_TRUE(write_file(temp / L"file", "x"));
  const DWORD directory_link = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (!CreateSymbolicLinkW((temp / L"to-dir").c_str(), (temp / L"target").c_str(), directory_link) ||
      !exists(temp / L"to-dir")) {
    GTEST_SKIP() << "this system makes no symbolic links (error " << GetLastError() << ")";
  }
  ASSERT_TRUE(CreateSymbolicLinkW((temp / L"to-file").c_str(), (temp / L"file").c_str(),
                                  SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  ASSERT_TRUE(CreateSymbolicLinkW((temp / L"broken").c_str(), (temp / L"gone").c_str(), directory_link));
  EXPECT_TRUE(is_directory(temp / L"to-dir"));
  EXPECT_FALSE(is_directory(temp / L"to-file"));
  EXPECT_FALSE(is_directory(temp / L"broken"));
}

TEST(CreateDirectoryAll, CreatesMissingParentsAndKeepsWhatExists) {
  const TempDir temp;
  const std::wstring state = temp / L"local\\lumatrove\\state";
  ASSERT_EQ(create_directory_all(state), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(is_directory(state));

  ASSERT_TRUE(write_file(state + L"\\kept.txt", "earlier contents"));
  EXPECT_EQ(create_directory_all(state), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(create_directory_all(state + L"\\"), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(read_file(state + L"\\kept.txt"), "earlier contents");

  const std::wstring long_dir = temp / long_component(L'p') + L"/" + long_component(L'q') + L"\\" +
                                long_component(L'r');
  EXPECT_EQ(create_directory_all(long_dir), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(is_directory(long_dir));
}

TEST(CreateDirectoryAll, FailsWhenAFileIsInTheWay) {
  const TempDir temp;
  ASSERT_TRUE(write_file(temp / L"lumatrove", "a file, not a folder"));
  struct Case {
    std::wstring path;
  };
  const Case cases[] = {{temp / L"lumatrove"}, {temp / L"lumatrove\\state"}, {temp / L"lumatrove\\a\\b"}};
  for (const Case& c : cases) {
    EXPECT_NE(create_directory_all(c.path), static_cast<DWORD>(ERROR_SUCCESS)) << c.path;
  }
  EXPECT_EQ(read_file(temp / L"lumatrove"), "a file, not a folder");
}

TEST(CreateDirectoryAll, CreatesRelativePathsInTheCurrentDirectory) {
  const TempDir temp;
  DWORD dotted = ERROR_SUCCESS;
  DWORD bare = ERROR_SUCCESS;
  {
    const ScopedCurrentDirectory in_temp(temp.path());
    ASSERT_TRUE(in_temp.entered());
    dotted = create_directory_all(L".\\lumatrove\\state");
    bare = create_directory_all(L"lumatrove\\logs");
  }
  EXPECT_EQ(dotted, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(bare, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(is_directory(temp / L"lumatrove\\state"));
  EXPECT_TRUE(is_directory(temp / L"lumatrove\\logs"));
}

TEST(CreateDirectoryAll, RootsAndEmptyPathsNeedNothing) {
  EXPECT_EQ(create_directory_all(L""), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(create_directory_all(L"C:\\"), static_cast<DWORD>(ERROR_SUCCESS));
}
