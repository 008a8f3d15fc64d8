#include "support/system_description.h"

#include "base/unique_resource.h"

std::string expected_os_error_text(DWORD code) {
  // The text the system allocates for it, freed with LocalFree.
  UniqueAny<LPWSTR, &LocalFree, 0> text;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<LPWSTR>(text.put()), 0, nullptr);
  std::wstring description(text ? text.get() : L"", length);
  while (!description.empty() && (description.back() == L'\n' || description.back() == L'\r' ||
                                  description.back() == L' ' || description.back() == L'\t')) {
    description.pop_back();
  }
  std::string utf8(
      static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, description.data(), static_cast<int>(description.size()),
                                              nullptr, 0, nullptr, nullptr)),
      '\0');
  WideCharToMultiByte(CP_UTF8, 0, description.data(), static_cast<int>(description.size()), utf8.data(),
                      static_cast<int>(utf8.size()), nullptr, nullptr);
  return utf8 + " (os error " + std::to_string(code) + ")";
}
