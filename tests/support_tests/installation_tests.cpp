/*
 * Builds installations on disk with various options and checks the files that result. The first
 * test is about difficult directory names and the removal at the end of the object's life; the
 * second is about which server program is put in place.
 */
#include <gtest/gtest.h>

#include "base/file_system.h"
#include "base/path.h"
#include "base/text.h"
#include "support/launcher/installation.h"
#include "support/system/files.h"

TEST(Installation, LaysOutPathsWithSpacesNonAsciiAndOverlongNames) {
  // The relative part has 120 + 1 + 120 + 1 + 9 = 251 characters, and the root before it takes the
  // whole path past 260. Each single name stays within the usual limit of 255, so only the total
  // length is put to the test.
  const std::wstring overlong = std::wstring(120, L'l') + L"\\" + std::wstring(120, L'o') + L"\\LUMATROVE";
  const std::wstring directories[] = {L"Program Files\\LUMATROVE App", L"Приложение\\日本語☃", overlong};
  for (const std::wstring& relative : directories) {
    SCOPED_TRACE(utf8_from_wide(relative));
    // Kept outside the inner block, so that the directory can be looked for after the installation
    // has been destroyed.
    std::wstring root;
    {
      InstallationOptions options;
      options.relative_directory = relative;
      options.extra_files = {build_directory() + L"\\supervision_child.exe"};
      const Installation installation(options);
      EXPECT_TRUE(installation.ready());
      const std::wstring& directory = installation.directory();
      // The test stops here on a mismatch, because the next step cuts the root out by length and
      // relies on this ending.
      ASSERT_TRUE(directory.ends_with(L"\\" + relative));
      // The extra 1 takes off the backslash between the root and the relative directory.
      root = directory.substr(0, directory.size() - relative.size() - 1);
      if (relative == overlong) {
        EXPECT_GT(directory.size(), 260u);
      }
      for (const wchar_t* name : {L"\\lumatrove.exe", L"\\rove.exe", L"\\supervision_child.exe"}) {
        EXPECT_TRUE(exists(path_for_file_calls(directory + name))) << utf8_from_wide(name);
      }
      EXPECT_TRUE(exists(path_for_file_calls(directory + L"\\WebView2Loader.dll")));
      EXPECT_TRUE(exists(path_for_file_calls(directory + L"\\webview2\\" + STANDIN_RUNTIME_LIBRARY)))
          << "the stand-in runtime in the private runtime folder";
      EXPECT_EQ(read_file(path_for_file_calls(installation.assets_dir() + L"\\index.html")), INDEX_HTML);
    }
    EXPECT_FALSE(exists(path_for_file_calls(root))) << "the installation is removed with everything in it";
  }
}

TEST(Installation, LaysOutTheServerProgramAsAsked) {
  struct Case {
    ServerProgram server;
    std::optional<std::string> contents;  // none: no rove.exe at all
  };
  const std::optional<std::string> stand_in = read_file(build_directory() + L"\\standins\\rove.exe");
  // Without this check a missing source file would make the first row expect no program, and it
  // could pass with nothing installed.
  ASSERT_TRUE(stand_in.has_value());
  const Case cases[] = {
      {ServerProgram::StandIn, stand_in},
      {ServerProgram::Missing, std::nullopt},
      {ServerProgram::NotExecutable, "not a program\r\n"},
  };
  for (const Case& c : cases) {
    InstallationOptions options;
    options.server = c.server;
    options.private_runtime = std::nullopt;
    const Installation installation(options);
    EXPECT_TRUE(installation.ready());
    // A file that is not there reads as none, so this one comparison covers both the contents and
    // the absence of the program.
    EXPECT_EQ(read_file(installation.directory() + L"\\rove.exe"), c.contents) << static_cast<int>(c.server);
    EXPECT_FALSE(is_directory(installation.directory() + L"\\webview2")) << "no private runtime asked";
  }
}
