#pragma once

#include <windows.h>

#include "base/unique_resource.h"

// INVALID_HANDLE_VALUE as a template argument.
inline constexpr std::intptr_t INVALID_HANDLE = -1;

// A kernel handle whose empty value is null (processes, threads, jobs);
// INVALID_HANDLE_VALUE is not valid either.
using UniqueHandle = UniqueAny<HANDLE, &CloseHandle, 0, INVALID_HANDLE>;

// A file handle as CreateFileW returns it: INVALID_HANDLE_VALUE when empty;
// null is not valid either.
using UniqueFileHandle = UniqueAny<HANDLE, &CloseHandle, INVALID_HANDLE, 0>;

// A directory search started by FindFirstFileExW.
using UniqueFindHandle = UniqueAny<HANDLE, &FindClose, INVALID_HANDLE>;
