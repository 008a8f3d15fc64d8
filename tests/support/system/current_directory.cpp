/*
 * Reads the process-wide current directory and changes it for a scope, going back only if the
 * change succeeded.
 */
#include "support/system/current_directory.h"

std::wstring current_directory() {
  std::wstring buffer(GetCurrentDirectoryW(0, nullptr), L'\0');
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
  // A length that does not fit the buffer means the text was not written, so the result is empty.
  buffer.resize(length < buffer.size() ? length : 0);
  return buffer;
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::wstring& directory)
    : previous_(current_directory()), entered_(SetCurrentDirectoryW(directory.c_str()) != FALSE) {}

ScopedCurrentDirectory::~ScopedCurrentDirectory() {
  if (entered_) {
    SetCurrentDirectoryW(previous_.c_str());
  }
}
