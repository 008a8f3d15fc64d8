#include "base/standard_error.h"

#include <windows.h>

#include "base/text.h"

namespace {

void write_console(HANDLE console, std::string_view utf8) {
  const std::wstring wide = wide_from_utf8(utf8);
  std::wstring_view rest = wide;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(console, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) || written == 0) {
      return;
    }
    rest.remove_prefix(written);
  }
}

void write_file(HANDLE file, std::string_view utf8) {
  while (!utf8.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) || written == 0) {
      return;
    }
    utf8.remove_prefix(written);
  }
}

}  // namespace

void write_standard_error(std::string_view utf8) {
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD console_mode = 0;
  if (GetConsoleMode(stream, &console_mode)) {
    write_console(stream, utf8);
  } else {
    write_file(stream, utf8);
  }
}
