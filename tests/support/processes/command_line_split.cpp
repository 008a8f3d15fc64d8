/*
 * Copies each argument that CommandLineToArgvW yields into a string of its own before the system's
 * block is freed on return; a failed split gives no arguments.
 */
#include "support/processes/command_line_split.h"

#include <windows.h>
#include <shellapi.h>

#include "base/unique_resource.h"

std::vector<std::wstring> split_command_line(const wchar_t* command_line) {
  int count = 0;
  // One block of the system's, freed with LocalFree.
  const UniqueAny<wchar_t**, &LocalFree, 0> argv(CommandLineToArgvW(command_line, &count));
  std::vector<std::wstring> arguments;
  for (int i = 0; argv && i < count; ++i) {
    arguments.emplace_back(argv.get()[i]);
  }
  return arguments;
}
