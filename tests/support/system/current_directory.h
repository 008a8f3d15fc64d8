#pragma once

#include <windows.h>

#include <string>

// The process's current directory.
std::wstring current_directory();

// Makes a directory the process's current one for as long as the value
// lives, and puts the earlier one back when it goes.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::wstring& directory);
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;
  ~ScopedCurrentDirectory();

  // Whether the directory became the current one.
  [[nodiscard]] bool entered() const { return entered_; }

 private:
  std::wstring previous_;
  bool entered_;
};
