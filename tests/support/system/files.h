#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Small file helpers for tests; paths are wide, contents are bytes.
bool write_file(const std::wstring& path, std::string_view contents);
std::optional<std::string> read_file(const std::wstring& path);
bool make_directory(const std::wstring& path);
bool exists(const std::wstring& path);

// Every file below the directory, at any depth, with its contents, keyed by
// path; long paths are fine.
std::map<std::wstring, std::string> files_under(const std::wstring& directory);
