#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

// Paths are kept as the 16-bit units the system gives, never converted.

// The directory part of a path: the text before its last component without
// trailing separators, a root keeping its own separator (C:\a -> C:\).
// Empty for a single relative component; none for an empty path or a root.
std::optional<std::wstring> parent_path(std::wstring_view path);

// `base` joined with a single relative `name`: the name alone after an empty
// base, appended directly after a separator or a bare drive ("C:"), else
// after one "\". An extended-length base (\\?\...) is rebuilt from its
// components with single "\" separators first.
std::wstring join_path(std::wstring_view base, std::wstring_view name);

// The launcher's own executable path, whatever its length; none when the
// system gives none.
std::optional<std::wstring> module_path();

// The directory of a module path; "." when there is no path or no directory.
std::wstring install_dir_of(const std::optional<std::wstring>& module_path);

// The directory holding the launcher.
std::wstring install_dir();

// The folder that data_dir is made in: LOCALAPPDATA as it stands, or "."
// when it is unset or not valid Unicode. An empty value counts as set.
std::wstring data_dir_base();

// Everything the local server's launch needs from the installation and the
// per-user data folder.
struct LocalPaths {
  std::wstring server_exe;
  std::wstring assets_dir;
  std::wstring state_dir;
  std::wstring logs_dir;
};
LocalPaths local_paths(std::wstring_view install_dir, std::wstring_view data_dir_base);

// Fully qualified: a drive with its root (C:\...) or a UNC or device path
// (\\...). Everything else depends on the current directory or drive.
bool is_fully_qualified(std::wstring_view path);

// The path made absolute against the current directory and drive
// (GetFullPathNameW), whatever its length; none when the system gives none.
std::optional<std::wstring> full_path(std::wstring_view path);

// The form of a path that is handed to the file calls: relative and
// over-long paths become absolute and extended-length.
std::wstring path_for_file_calls(std::wstring_view path);

// True for a directory, or a symbolic link or junction that leads to one.
bool is_directory(std::wstring_view path);

// Creates a directory with all its missing parents. An existing directory is
// success; returns ERROR_SUCCESS or the system's error code.
DWORD create_directory_all(std::wstring_view path);
