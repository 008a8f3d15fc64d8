// Records how it was started, for the programs a setup runs (the WebView2
// runtime's bootstrapper, icacls): appends its whole command line, in
// UTF-8, and a line feed to the file that COMMAND_RECORD_FILE names, then
// ends with the status that COMMAND_RECORD_EXIT_CODE holds (0 without it).
#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/text.h"
#include "base/unique_handle.h"
#include "support/system/environment.h"

int main() {
  const std::optional<std::wstring> record = environment_variable(L"COMMAND_RECORD_FILE");
  if (!record) {
    return 100;
  }
  const UniqueHandle file(CreateFileW(record->c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    return 101;
  }
  const std::string line = utf8_from_wide(GetCommandLineW()) + "\n";
  DWORD written = 0;
  const BOOL wrote = WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  if (!wrote || written != line.size()) {
    return 102;
  }
  const std::optional<std::wstring> status = environment_variable(L"COMMAND_RECORD_EXIT_CODE");
  return status ? std::wcstol(status->c_str(), nullptr, 10) : 0;
}
