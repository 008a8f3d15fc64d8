#pragma once

#include <windows.h>

#include <string>

#include "base/grown_text.h"

// The full path of a module's file, however long; empty when the system
// gives none.
inline std::wstring module_file_name(HMODULE module) {
  return grown_text([module](wchar_t* buffer, DWORD size) {
           const DWORD length = GetModuleFileNameW(module, buffer, size);
           // A truncated path fills the whole buffer: ask for a larger one.
           return length == size ? size : length;
         })
      .value_or(std::wstring());
}
