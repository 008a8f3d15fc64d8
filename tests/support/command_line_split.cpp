#include "support/command_line_split.h"

#include <windows.h>
#include <shellapi.h>

#include "base/unique_resource.h"

namespace {

// The argument array CommandLineToArgvW allocates in one block, freed with
// LocalFree.
struct LocalFreeTraits {
  using Value = wchar_t**;
  static Value empty() noexcept { return nullptr; }
  static bool is_valid(Value value) noexcept { return value != nullptr; }
  static void close(Value value) noexcept { LocalFree(value); }
};

}  // namespace

std::vector<std::wstring> split_command_line(const wchar_t* command_line) {
  int count = 0;
  const UniqueResource<LocalFreeTraits> argv(CommandLineToArgvW(command_line, &count));
  std::vector<std::wstring> arguments;
  for (int i = 0; argv && i < count; ++i) {
    arguments.emplace_back(argv.get()[i]);
  }
  return arguments;
}
