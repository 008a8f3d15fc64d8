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
