/*
 * Moves text between string views and COM task memory, where the receiver of a copy must free it
 * with CoTaskMemFree.
 */
#include "base/co_task_mem_string.h"

#include <objbase.h>

#include <cstring>

std::wstring_view text_of(const CoTaskMemString& string) noexcept {
  return string ? std::wstring_view(string.get()) : std::wstring_view();
}

HRESULT copy_to_co_task_mem(std::wstring_view text, LPWSTR* out) noexcept {
  if (out == nullptr) {
    return E_POINTER;
  }
  // Room for the terminator means that empty text still gets an allocation.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  *out = copy;
  if (copy == nullptr) {
    return E_OUTOFMEMORY;
  }
  std::memcpy(copy, text.data(), text.size() * sizeof(wchar_t));
  copy[text.size()] = L'\0';
  return S_OK;
}
