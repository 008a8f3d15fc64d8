/*
 * Reads and writes whole files for tests and gathers a directory tree into a map. The tree walk
 * calls itself for each subdirectory and reads each file with the same reader that tests use.
 */
#include "support/system/files.h"

#include <windows.h>

#include "base/path.h"
#include "base/unique_handle.h"

bool write_file(const std::wstring& path, std::string_view contents) {
  // Replaces a file that exists; others may read it meanwhile but not write to it.
  const UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                          FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && WriteFile(file.get(), contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr) &&
         written == contents.size();
}

std::optional<std::string> read_file(const std::wstring& path) {
  const UniqueFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    return std::nullopt;
  }
  std::string contents;
  char buffer[4096];
  DWORD read = 0;
  // A successful read of 0 bytes marks the end of the file. A failing read also ends the loop, and
  // what was read so far is returned.
  while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    contents.append(buffer, read);
  }
  return contents;
}

bool make_directory(const std::wstring& path) { return CreateDirectoryW(path.c_str(), nullptr) != 0; }

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

namespace {

void collect_files(const std::wstring& directory, std::map<std::wstring, std::string>& files) {
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(FindFirstFileW(path_for_file_calls(directory + L"\\*").c_str(), &entry));
  if (!search) {
    return;
  }
  do {
    const std::wstring_view name = entry.cFileName;
    // Following these two entries would walk the same directories without end.
    if (name == L"." || name == L"..") {
      continue;
    }
    const std::wstring path = directory + L"\\" + std::wstring(name);
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      collect_files(path, files);
    } else {
      // Keys keep the form of the path the caller gave, as the converted form is used only for the
      // file calls. A file that cannot be read is listed with empty contents.
      files[path] = read_file(path_for_file_calls(path)).value_or("");
    }
  } while (FindNextFileW(search.get(), &entry));
}

}  // namespace

std::map<std::wstring, std::string> files_under(const std::wstring& directory) {
  std::map<std::wstring, std::string> files;
  collect_files(directory, files);
  return files;
}
