#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The full path of a module's file (null: the program's own), however long;
// none when the system gives none.
std::optional<std::wstring> module_path(HMODULE module);
