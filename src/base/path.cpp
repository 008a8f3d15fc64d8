#include "base/path.h"

#include <windows.h>

#include <algorithm>

#include "base/grown_text.h"

namespace {

constexpr std::wstring_view VERBATIM_PREFIX = L"\\\\?\\";
constexpr std::wstring_view NT_PREFIX = L"\\??\\";
constexpr std::wstring_view DEVICE_PREFIX = L"\\\\.\\";
// Paths at least this long go to the file calls in extended-length form:
// MAX_PATH minus room for an 8.3 name, the limit of CreateDirectoryW.
constexpr size_t LEGACY_MAX_PATH = 248;

bool is_verbatim(std::wstring_view path) { return path.starts_with(VERBATIM_PREFIX); }

// After the extended-length prefix a slash is an ordinary character, not a separator.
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
      // The min keeps the start within the path when no share follows the server. For
      // \\?\UNC\srv\share\x the server ends at 11 and the prefix at 17.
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

}  // namespace

std::optional<std::wstring> parent_path(std::wstring_view path) {
  const bool verbatim = is_verbatim(path);
  const size_t root = root_length(path);
  size_t end = path.size();
  while (end > root && is_separator(path[end - 1], verbatim)) {
    --end;
  }
  // Nothing is left beyond the root, so there is no parent; an empty path ends here too.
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
  // A separator after a bare drive would change the meaning: C:x is relative to the drive's
  // current directory, C:\x is not.
  if (is_separator(base.back(), false) || (base.size() == 2 && is_drive(base))) {
    return std::wstring(base).append(name);
  }
  return std::wstring(base).append(L"\\").append(name);
}

bool is_fully_qualified(std::wstring_view path) {
  const bool absolute_drive_path = is_drive(path) && path.size() > 2 && is_separator(path[2], false);
  const bool unc_or_device = path.size() >= 2 && is_separator(path[0], false) && is_separator(path[1], false);
  return absolute_drive_path || unc_or_device;
}

std::optional<std::wstring> full_path(std::wstring_view path) {
  // GetFullPathNameW needs a terminated string, which a view does not promise.
  const std::wstring input(path);
  return grown_text(
      [&](wchar_t* buffer, DWORD size) { return GetFullPathNameW(input.c_str(), size, buffer, nullptr); });
}

std::wstring path_for_file_calls(std::wstring_view path) {
  if (path.empty() || is_verbatim(path) || path.starts_with(NT_PREFIX)) {
    return std::wstring(path);
  }
  // A relative path goes on even when short, since the current directory may take it past the
  // limit.
  if (path.size() < LEGACY_MAX_PATH && is_fully_qualified(path)) {
    return std::wstring(path);
  }
  // Resolves dots, slashes and relative parts first, because the extended-length form switches
  // that off.
  const std::optional<std::wstring> full = full_path(path);
  if (!full) {
    return std::wstring(path);
  }
  if (is_verbatim(*full) || full->starts_with(DEVICE_PREFIX)) {
    return *full;
  }
  if (full->starts_with(L"\\\\")) {
    // The two leading backslashes are replaced: \\srv\share becomes \\?\UNC\srv\share.
    return std::wstring(L"\\\\?\\UNC\\").append(full->substr(2));
  }
  return std::wstring(VERBATIM_PREFIX).append(*full);
}
