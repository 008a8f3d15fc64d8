#pragma once

#include <windows.h>
#include <objbase.h>

#include <string_view>

#include "base/unique_resource.h"

// A string allocated with CoTaskMemAlloc, whose owner frees it.
using CoTaskMemString = UniqueAny<wchar_t*, &CoTaskMemFree, 0>;

// The text of the string; empty when it holds none.
std::wstring_view text_of(const CoTaskMemString& string) noexcept;

// A fresh CoTaskMemAlloc copy of the text, handed over through `out` as a
// getter of a COM interface does it.
[[nodiscard]] HRESULT copy_to_co_task_mem(std::wstring_view text, LPWSTR* out) noexcept;
