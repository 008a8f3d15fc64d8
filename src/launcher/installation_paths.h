#pragma once

#include <optional>
#include <string>
#include <string_view>

// The installation's paths: where the launcher is installed, what lies
// beside it, and where its data goes.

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
