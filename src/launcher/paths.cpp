#include "launcher/paths.h"

#include <vector>

#include "base/grown_text.h"
#include "base/text.h"
#include "base/unique_handle.h"

namespace {

constexpr std::wstring_view VERBATIM_PREFIX = L"\\\\?\\";
constexpr std::wstring_view NT_PREFIX = L"\\??\\";
constexpr std::wstring_view DEVICE_PREFIX = L"\\\\.\\";
// Paths at least this long go to the file calls in extended-length form:
// MAX_PATH minus room for an 8.3 name, the limit of CreateDirectoryW.
constexpr size_t LEGACY_MAX_PATH = 248;
constexpr DWORD NAME_SURROGATE_BIT = 0x20000000;

bool is_verbatim(std::wstring_view path) { return path.starts_with(VERBATIM_PREFIX); }

bool is_separator(wchar_t unit, bool verbatim) { return unit == L'\\' || (!verbatim && unit == L'/'); }

bool is_drive(std::wstring_view path) {
  return path.size() >= 2 && path[1] == L':' &&
         ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// Position of the next separator at or after `from`, or the end.
size_t next_separator(std::wstring_view path, size_t from, bool verbatim) {
  while (from < path.size() && !is_separator(path[from], verbatim)) {
    ++from;
  }
  return from;
}

// Length of the prefix (drive, server and share, device or extended-length
// prefix) that a path starts with.
size_t prefix_length(std::wstring_view path) {
  if (is_verbatim(path)) {
    const std::wstring_view rest = path.substr(VERBATIM_PREFIX.size());
    if (rest.size() >= 4 && (rest[0] == L'U' || rest[0] == L'u') && (rest[1] == L'N' || rest[1] == L'n') &&
        (rest[2] == L'C' || rest[2] == L'c') && rest[3] == L'\\') {
      const size_t server_end = next_separator(path, VERBATIM_PREFIX.size() + 4, true);
      return next_separator(path, std::min(server_end + 1, path.size()), true);
    }
    if (is_drive(rest)) {
      return VERBATIM_PREFIX.size() + 2;
    }
    return next_separator(path, VERBATIM_PREFIX.size(), true);
  }
  if (path.starts_with(DEVICE_PREFIX)) {
    return next_separator(path, DEVICE_PREFIX.size(), false);
  }
  if (path.size() >= 2 && is_separator(path[0], false) && is_separator(path[1], false)) {
    const size_t server_end = next_separator(path, 2, false);
    return next_separator(path, std::min(server_end + 1, path.size()), false);
  }
  return is_drive(path) ? 2 : 0;
}

// Length of the prefix together with the root separator that follows it.
size_t root_length(std::wstring_view path) {
  const size_t prefix = prefix_length(path);
  const bool has_root = prefix < path.size() && is_separator(path[prefix], is_verbatim(path));
  return has_root ? prefix + 1 : prefix;
}

bool is_not_found_error(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

bool is_already_exists_error(DWORD error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }

bool is_directory_entry(DWORD attributes, DWORD reparse_tag) {
  const bool name_surrogate =
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && (reparse_tag & NAME_SURROGATE_BIT) != 0;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !name_surrogate;
}

UniqueFileHandle open_for_attributes(const std::wstring& path, DWORD extra_flags) {
  return UniqueFileHandle(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | extra_flags, nullptr));
}

// Attributes and reparse tag of what the handle refers to; none on failure.
std::optional<std::pair<DWORD, DWORD>> attributes_of(const UniqueFileHandle& file) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file.get(), &information)) {
    return std::nullopt;
  }
  DWORD tag = 0;
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    FILE_ATTRIBUTE_TAG_INFO tag_information{};
    if (!GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag_information, sizeof tag_information)) {
      return std::nullopt;
    }
    tag = tag_information.ReparseTag;
  }
  return std::pair{information.dwFileAttributes, tag};
}

// The directory entry itself, read without opening what it names.
std::optional<std::pair<DWORD, DWORD>> attributes_of_entry(const std::wstring& path) {
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(FindFirstFileExW(path.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                                 nullptr, 0));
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

bool created_or_present(std::wstring_view path, DWORD error) {
  return error == ERROR_SUCCESS || (is_already_exists_error(error) && is_directory(path));
}

}  // namespace

std::optional<std::wstring> parent_path(std::wstring_view path) {
  const bool verbatim = is_verbatim(path);
  const size_t root = root_length(path);
  size_t end = path.size();
  while (end > root && is_separator(path[end - 1], verbatim)) {
    --end;
  }
  if (end == root) {
    return std::nullopt;
  }
  size_t component_start = end;
  while (component_start > root && !is_separator(path[component_start - 1], verbatim)) {
    --component_start;
  }
  size_t parent_end = component_start;
  while (parent_end > root && is_separator(path[parent_end - 1], verbatim)) {
    --parent_end;
  }
  return std::wstring(path.substr(0, parent_end));
}

std::wstring join_path(std::wstring_view base, std::wstring_view name) {
  if (base.empty()) {
    return std::wstring(name);
  }
  if (is_verbatim(base)) {
    const size_t prefix = prefix_length(base);
    std::wstring joined(base.substr(0, prefix));
    for (size_t start = prefix; start < base.size();) {
      const size_t end = next_separator(base, start, true);
      if (end > start) {
        joined.append(L"\\").append(base.substr(start, end - start));
      }
      start = end + 1;
    }
    return joined.append(L"\\").append(name);
  }
  if (is_separator(base.back(), false) || (base.size() == 2 && is_drive(base))) {
    return std::wstring(base).append(name);
  }
  return std::wstring(base).append(L"\\").append(name);
}

std::optional<std::wstring> module_path() {
  return grown_text([](wchar_t* buffer, DWORD size) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer, size);
    // A truncated path fills the whole buffer: ask for a larger one.
    return length == size ? size : length;
  });
}

std::wstring install_dir_of(const std::optional<std::wstring>& module_path) {
  if (module_path) {
    // A bare file name has an empty parent, which would not name a directory, so it also ends in
    // ".".
    if (std::optional<std::wstring> parent = parent_path(*module_path); parent && !parent->empty()) {
      return *parent;
    }
  }
  return L".";
}

std::wstring install_dir() { return install_dir_of(module_path()); }

std::wstring data_dir_base() {
  DWORD error = ERROR_SUCCESS;
  const std::optional<std::wstring> value = grown_text([&](wchar_t* buffer, DWORD size) {
    // A variable set to an empty value also gives length 0. Clearing the last error first keeps an
    // older ERROR_ENVVAR_NOT_FOUND from making it look unset.
    SetLastError(ERROR_SUCCESS);
    const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, size);
    error = GetLastError();
    return length;
  });
  if (!value) {
    // Unset, or set to an empty value, which counts as set.
    return error == ERROR_ENVVAR_NOT_FOUND ? L"." : L"";
  }
  return is_valid_utf16(*value) ? *value : std::wstring(L".");
}

LocalPaths local_paths(std::wstring_view install_dir, std::wstring_view data_dir_base) {
  const std::wstring data_dir = join_path(data_dir_base, L"lumatrove");
  return LocalPaths{
      .server_exe = join_path(install_dir, L"rove.exe"),
      .assets_dir = join_path(install_dir, L"assets"),
      .state_dir = join_path(data_dir, L"state"),
      .logs_dir = join_path(data_dir, L"logs"),
  };
}

bool is_fully_qualified(std::wstring_view path) {
  const bool absolute_drive_path = is_drive(path) && path.size() > 2 && is_separator(path[2], false);
  const bool unc_or_device = path.size() >= 2 && is_separator(path[0], false) && is_separator(path[1], false);
  return absolute_drive_path || unc_or_device;
}

std::optional<std::wstring> full_path(std::wstring_view path) {
  const std::wstring input(path);
  return grown_text(
      [&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(input.c_str(), size, buffer, nullptr); });
}

std::wstring path_for_file_calls(std::wstring_view path) {
  if (path.empty() || is_verbatim(path) || path.starts_with(NT_PREFIX)) {
    return std::wstring(path);
  }
  if (path.size() < LEGACY_MAX_PATH && is_fully_qualified(path)) {
    return std::wstring(path);
  }
  const std::optional<std::wstring> full = full_path(path);
  if (!full) {
    return std::wstring(path);
  }
  if (is_verbatim(*full) || full->starts_with(DEVICE_PREFIX)) {
    return *full;
  }
  if (full->starts_with(L"\\\\")) {
    return std::wstring(L"\\\\?\\UNC\\").append(full->substr(2));
  }
  return std::wstring(VERBATIM_PREFIX).append(*full);
}

bool is_directory(std::wstring_view path) {
  const std::wstring target = path_for_file_calls(path);
  if (const UniqueFileHandle file = open_for_attributes(target, 0)) {
    const auto attributes = attributes_of(file);
    return attributes && is_directory_entry(attributes->first, attributes->second);
  }
  const DWORD error = GetLastError();
  std::optional<std::pair<DWORD, DWORD>> attributes;
  if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
    attributes = attributes_of_entry(target);
  } else if (error == ERROR_CANT_ACCESS_FILE) {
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
