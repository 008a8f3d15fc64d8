// Writes the script the web view injects into every document, as the
// product holds it, in UTF-8 to the file named by the first argument, so
// that a JavaScript engine can run it in a test.
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "base/text.h"
#include "base/unique_handle.h"
#include "base/unique_resource.h"
#include "window/web_view/web_view.h"

int main() {
  int count = 0;
  const UniqueAny<LPWSTR*, &LocalFree, 0> arguments(CommandLineToArgvW(GetCommandLineW(), &count));
  if (!arguments || count != 2) {
    return 2;
  }
  const UniqueFileHandle file(
      CreateFileW(arguments.get()[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    return 1;
  }
  const std::string script = utf8_from_wide(IPC_SCRIPT);
  DWORD written = 0;
  const BOOL wrote = WriteFile(file.get(), script.data(), static_cast<DWORD>(script.size()), &written, nullptr);
  return wrote && written == script.size() ? 0 : 1;
}
