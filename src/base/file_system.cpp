#include "base/file_system.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/unique_handle.h"

namespace {

constexpr DWORD NAME_SURROGATE_BIT = 0x20000000;

bool is_not_found_error(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

bool is_already_exists_error(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

// A reparse point whose tag stands for another name, such as a symbolic link or junction, does not
// count by itself; other reparse points with the directory attribute do.
bool is_directory_entry(DWORD attributes, DWORD reparse_tag) {
  const bool name_surrogate =
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (reparse_tag & NAME_SURROGATE_BIT) != 0;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !name_surrogate;
}

UniqueFileHandle open_for_attributes(const std::wstring& path, DWORD extra_flags) {
  return UniqueFileHandle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | extra_flags, nullptr));
}

// Attributes and reparse tag of what the handle refers to; none on failure.
// One query gives both, and reads nothing else: the full handle information
// would also read the volume's serial number, a query of the volume of its
// own that is not needed here.
std::optional<std::pair<DWORD, DWORD>> attributes_of(const UniqueFileHandle& file) {
  FILE_ATTRIBUTE_TAG_INFO information{};
  if (GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &information, sizeof information)) {
    // The tag means something only for a reparse point.
    const DWORD tag = (information.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? information.ReparseTag : 0;
    return std::pair{information.FileAttributes, tag};
  }
  // A file system that refuses that query (some network redirectors and
  // file systems of other vendors) still gives the full information. A
  // reparse point's tag is had from the refused query only, so without it
  // a reparse point cannot be examined.
  BY_HANDLE_FILE_INFORMATION full{};
  if (!GetFileInformationByHandle(file.get(), &full) || (full.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return std::nullopt;
  }
  return std::pair{full.dwFileAttributes, DWORD{0}};
}

// The directory entry itself, read without opening what it names.
std::optional<std::pair<DWORD, DWORD>> attributes_of_entry(const std::wstring& path) {
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(
      FindFirstFileExW(path.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
  if (!search) {
    return std::nullopt;
  }
  const DWORD tag = (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? entry.dwReserved0 : 0;
  return std::pair{entry.dwFileAttributes, tag};
}

DWORD create_one_directory(std::wstring_view path) {
  const std::wstring target = path_for_file_calls(path);
  return CreateDirectoryW(target.c_str(), nullptr) ? ERROR_SUCCESS : GetLastError();
}

// The "already exists" error also comes up when a file has the name, hence the second look.
bool created_or_present(std::wstring_view path, DWORD error) {
  return error == ERROR_SUCCESS || (is_already_exists_error(error) && is_directory(path));
}

}  // namespace

bool is_directory(std::wstring_view path) {
  const std::wstring target = path_for_file_calls(path);
  if (const UniqueFileHandle file = open_for_attributes(target, 0)) {
    const auto attributes = attributes_of(file);
    return attributes && is_directory_entry(attributes->first, attributes->second);
  }
  const DWORD error = GetLastError();
  std::optional<std::pair<DWORD, DWORD>> attributes;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    // The parent's listing still gives the attributes when the object itself cannot be opened.
    attributes = attributes_of_entry(target);
  } else if (error == ERROR_CANT_ACCESS_FILE) {
    // The reparse point could not be followed, so it is opened itself and judged by its tag.
    if (const UniqueFileHandle entry = open_for_attributes(target, FILE_FLAG_OPEN_REPARSE_POINT)) {
      attributes = attributes_of(entry);
    }
  }
  return attributes && is_directory_entry(attributes->first, attributes->second);
}

DWORD create_directory_all(std::wstring_view path) {
  if (!parent_path(path)) {
    return ERROR_SUCCESS;
  }
  // Deepest first. With only C:\a present, C:\a\b\c fails and is stored, C:\a\b is created and
  // ends the climb, and the second loop then creates C:\a\b\c.
  std::vector<std::wstring> missing;
  std::wstring current(path);
  for (;;) {
    const DWORD error = create_one_directory(current);
    if (created_or_present(current, error)) {
      break;
    }
    if (!is_not_found_error(error)) {
      return error;
    }
    std::optional<std::wstring> parent = parent_path(current);
    missing.push_back(std::move(current));
    // Stops below a root or at the first component of a relative path, where no parent is left to
    // create.
    if (!parent || parent->empty() || !parent_path(*parent)) {
      break;
    }
    current = std::move(*parent);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const DWORD error = create_one_directory(*it);
    if (!created_or_present(*it, error)) {
      return error;
    }
  }
  return ERROR_SUCCESS;
}
