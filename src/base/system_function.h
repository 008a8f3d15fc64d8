#pragma once

#include <windows.h>

// A function of a system DLL that older systems may lack, looked up at run
// time in a module already loaded into the process; null when absent.
template <typename Function>
Function loaded_system_function(const char* module, const char* name) {
  const HMODULE handle = GetModuleHandleA(module);
  if (handle == nullptr) {
    return nullptr;
  }
  // Through the generic function pointer type, which converts to any other.
  const auto generic = reinterpret_cast<void (*)()>(GetProcAddress(handle, name));
  return reinterpret_cast<Function>(generic);
}

// A function of a system DLL that may not be loaded yet, or may not exist on
// older systems: the DLL is loaded from the system directory only, and stays
// loaded for the rest of the process so that the function stays valid. `name`
// may also be an ordinal (MAKEINTRESOURCEA). Null when either is absent.
template <typename Function>
Function system_library_function(const wchar_t* library, const char* name) {
  // Never freed: callers keep the function for the life of the process.
  const HMODULE handle = LoadLibraryExW(library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (handle == nullptr) {
    return nullptr;
  }
  const auto generic = reinterpret_cast<void (*)()>(GetProcAddress(handle, name));
  return reinterpret_cast<Function>(generic);
}
