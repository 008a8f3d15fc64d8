/*
 * Checks that remove_tree deletes a tree whose paths exceed MAX_PATH: the test builds the tree,
 * proves that its file exists, removes the root and looks for both again.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/file_system.h"
#include "base/path.h"
#include "support/system/files.h"
#include "support/system/temp_dir.h"

TEST(RemoveTree, RemovesATreeLongerThanMaxPath) {
  const TempDir temp;
  const std::wstring root = temp / L"deep";
  // Three components of 100 characters: the file lies well past 260.
  const std::wstring directory =
      root + L"\\" + std::wstring(100, L'd') + L"\\" + std::wstring(100, L'e') + L"\\" + std::wstring(100, L'p');
  ASSERT_EQ(create_directory_all(directory), static_cast<DWORD>(ERROR_SUCCESS));
  const std::wstring file = directory + L"\\file.txt";
  ASSERT_TRUE(write_file(path_for_file_calls(file), "in the deepest folder"));
  // Without this check, a file that was never created would make the look-up after the removal
  // pass.
  ASSERT_NE(GetFileAttributesW(path_for_file_calls(file).c_str()), INVALID_FILE_ATTRIBUTES);

  remove_tree(root);

  EXPECT_EQ(GetFileAttributesW(path_for_file_calls(file).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(root.c_str()), INVALID_FILE_ATTRIBUTES);
}
