#pragma once

#include <windows.h>

#include "base/unique_resource.h"

// A kernel handle whose empty value is null (processes, threads, jobs);
// INVALID_HANDLE_VALUE is not valid either.
using UniqueHandle = UniqueAny<HANDLE, &CloseHandle, 0, ALL_BITS_SET>;

// A file handle as CreateFileW returns it: INVALID_HANDLE_VALUE when empty;
// null is not valid either.
using UniqueFileHandle = UniqueAny<HANDLE, &CloseHandle, ALL_BITS_SET, 0>;

// A directory search started by FindFirstFileExW.
using UniqueFindHandle = UniqueAny<HANDLE, &FindClose, ALL_BITS_SET>;
