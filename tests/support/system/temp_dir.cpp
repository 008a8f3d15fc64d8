/*
 * Makes a uniquely named directory for a test and deletes it with all its contents when the object
 * goes. Deletion works from the leaves up, since a directory must be empty before it can be
 * removed.
 */
#include "support/system/temp_dir.h"

#include <windows.h>

#include <atomic>

#include "base/path.h"
#include "base/unique_handle.h"

TempDir::TempDir() {
  // Tells apart directories made by one process within the same tick, also from several threads.
  static std::atomic<unsigned> counter{0};
  wchar_t base[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, base);
  path_ = std::wstring(base, length) + L"lumatrove-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
          std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
  CreateDirectoryW(path_.c_str(), nullptr);
}

TempDir::~TempDir() { remove_tree(path_); }

// Every call goes through the extended-length form where the path needs it,
// so that trees deeper than MAX_PATH characters go as well.
void remove_tree(const std::wstring& path) {
  const std::wstring target = path_for_file_calls(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return;
  }
  // A read-only file cannot be deleted, so that attribute is cleared first.
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL | (attributes & FILE_ATTRIBUTE_DIRECTORY));
  const bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // A link to a directory is removed itself, without entering it; otherwise the files it points to
  // would be deleted.
  if (directory && !link) {
    WIN32_FIND_DATAW entry{};
    // Lives in this block so that the search handle is closed before the directory is removed
    // below.
    const UniqueFindHandle search(FindFirstFileW(path_for_file_calls(path + L"\\*").c_str(), &entry));
    if (search) {
      do {
        const std::wstring_view name = entry.cFileName;
        if (name != L"." && name != L"..") {
          remove_tree(path + L"\\" + std::wstring(name));
        }
      } while (FindNextFileW(search.get(), &entry));
    }
  }
  if (directory) {
    RemoveDirectoryW(target.c_str());
  } else {
    DeleteFileW(target.c_str());
  }
}
