#pragma once

#include <optional>
#include <string>
#include <string_view>

// The lexical rules of Win32 paths. Paths are kept as the 16-bit units the
// system gives, never converted.

// The directory part of a path: the text before its last component without
// trailing separators, a root keeping its own separator (C:\a -> C:\).
// Empty for a single relative component; none for an empty path or a root.
std::optional<std::wstring> parent_path(std::wstring_view path);

// `base` joined with a single relative `name`: the name alone after an empty
// base, appended directly after a separator or a bare drive ("C:"), else
// after one "\". An extended-length base (\\?\...) is rebuilt from its
// components with single "\" separators first.
std::wstring join_path(std::wstring_view base, std::wstring_view name);

// Fully qualified: a drive with its root (C:\...) or a UNC or device path
// (\\...). Everything else depends on the current directory or drive.
bool is_fully_qualified(std::wstring_view path);

// The path made absolute against the current directory and drive
// (GetFullPathNameW), whatever its length; none when the system gives none.
std::optional<std::wstring> full_path(std::wstring_view path);

// The form of a path that is handed to the file calls: relative and
// over-long paths become absolute and extended-length.
std::wstring path_for_file_calls(std::wstring_view path);
