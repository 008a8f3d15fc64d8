#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/file_system.h"
#include "base/path.h"
#include "support/system/current_directory.h"
#include "support/system/files.h"
#include "support/system/temp_dir.h"
#include "support/system/test_constants.h"

TEST(IsDirectory, AcceptsDirectoriesAndLinksToThemOnly) {
  const TempDir temp;
  ASSERT_TRUE(make_directory(temp / L"dir"));
  ASSERT_TRUE(write_file(temp / L"file", "x"));
  const std::wstring long_dir =
      temp / long_component(L'd') + L"\\" + long_component(L'e') + L"\\" + long_component(L'f');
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
  // The unprivileged flag lets Windows in developer mode make links without administrator rights;
  // elsewhere the call can fail, and the test is then skipped.
  const DWORD directory_link = SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (!CreateSymbolicLinkW((temp / L"to-dir").c_str(), (temp / L"target").c_str(), directory_link) ||
      !exists(temp / L"to-dir")) {
    GTEST_SKIP() << "this system makes no symbolic links (error " << GetLastError() << ")";
  }
  ASSERT_TRUE(CreateSymbolicLinkW((temp / L"to-file").c_str(), (temp / L"file").c_str(),
                                  SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE));
  // Windows creates a link even if its target does not exist. It carries the directory flag, so
  // looking at the link alone, without following it, would give the wrong answer.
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

  const std::wstring long_dir =
      temp / long_component(L'p') + L"/" + long_component(L'q') + L"\\" + long_component(L'r');
  EXPECT_EQ(create_directory_all(long_dir), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_TRUE(is_directory(long_dir));
}

TEST(CreateDirectoryAll, FailsWhenAFileIsInTheWay) {
  const TempDir temp;
  ASSERT_TRUE(write_file(temp / L"lumatrove", "a file, not a folder"));
  struct Case {
    std::wstring path;
  };
  // The file is in turn the directory asked for, its parent and its grandparent.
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
    // The results are kept outside this scope, so that the checks on absolute paths run after the
    // guard is gone. Windows can't remove a directory while it is the current one of a process,
    // which matters for the cleanup of temp.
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
  // A drive root has no parent to create and exists already, so the call has to succeed without
  // making anything.
  EXPECT_EQ(create_directory_all(L"C:\\"), static_cast<DWORD>(ERROR_SUCCESS));
}
