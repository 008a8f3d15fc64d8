#pragma once

#include <windows.h>

#include "base/unique_resource.h"

// A kernel handle whose empty value is null (processes, threads, jobs).
struct KernelHandleTraits {
  using Value = HANDLE;
  static Value empty() noexcept { return nullptr; }
  static bool is_valid(Value value) noexcept { return value != nullptr && value != INVALID_HANDLE_VALUE; }
  static void close(Value value) noexcept { CloseHandle(value); }
};
using UniqueHandle = UniqueResource<KernelHandleTraits>;

// A file handle as CreateFileW returns it: INVALID_HANDLE_VALUE when empty.
struct FileHandleTraits {
  using Value = HANDLE;
  static Value empty() noexcept { return INVALID_HANDLE_VALUE; }
  static bool is_valid(Value value) noexcept { return value != nullptr && value != INVALID_HANDLE_VALUE; }
  static void close(Value value) noexcept { CloseHandle(value); }
};
using UniqueFileHandle = UniqueResource<FileHandleTraits>;

// A directory search started by FindFirstFileExW.
struct FindHandleTraits {
  using Value = HANDLE;
  static Value empty() noexcept { return INVALID_HANDLE_VALUE; }
  static bool is_valid(Value value) noexcept { return value != INVALID_HANDLE_VALUE; }
  static void close(Value value) noexcept { FindClose(value); }
};
using UniqueFindHandle = UniqueResource<FindHandleTraits>;
