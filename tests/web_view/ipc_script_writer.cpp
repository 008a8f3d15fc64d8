// Writes the script the web view injects into every document, as the
// product holds it, in UTF-8 to the file named by the first argument, so
// that a JavaScript engine can run it in a test.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "base/text.h"
#include "window/web_view/web_view.h"

int main() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count != 2) {
    return 2;
  }
  const HANDLE file = CreateFileW(arguments[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  LocalFree(arguments);
  if (file == INVALID_HANDLE_VALUE) {
    return 1;
  }
  const std::string script = utf8_from_wide(IPC_SCRIPT);
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
  CloseHandle(file);
  return wrote && written == script.size() ? 0 : 1;
}
