#include "base/module_path.h"

#include "base/grown_text.h"

std::optional<std::wstring> module_path(HMODULE module) {
  return grown_text([module](wchar_t* buffer, DWORD size) {
    const DWORD length = GetModuleFileNameW(module, buffer, size);
    // A truncated path fills the whole buffer: ask for a larger one.
    return length == size ? size : length;
  });
}
