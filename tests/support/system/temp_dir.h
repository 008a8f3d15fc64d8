#pragma once

#include <string>
#include <string_view>

// A fresh directory under the temporary folder, removed with everything in
// it when the value goes (links are removed, never followed).
class TempDir {
 public:
  TempDir();
  TempDir(TempDir&&) = delete;
  TempDir& operator=(TempDir&&) = delete;
  ~TempDir();

  [[nodiscard]] const std::wstring& path() const { return path_; }
  [[nodiscard]] std::wstring operator/(std::wstring_view name) const { return path_ + L"\\" + std::wstring(name); }

 private:
  std::wstring path_;
};

// Removes a file or a directory tree; links are removed, not followed.
void remove_tree(const std::wstring& path);
