#pragma once

#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>

// The text a system call fills into a wide buffer, read with a buffer that
// grows until the text fits. `fill(buffer, size)` returns the text's length
// when it fits, a length of at least `size` (typically the size it needs)
// when the buffer is too small, and 0 on failure, which gives none.
template <typename Fill>
std::optional<std::wstring> grown_text(Fill fill) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) {
      return std::nullopt;
    }
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(std::max<size_t>(length, buffer.size() * 2));
  }
}
