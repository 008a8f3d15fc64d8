/*
 * Joins a program path and its arguments into one command line, escaped by the backslash and quote
 * rules of the Microsoft C runtime's parser.
 */
#include "base/argument_quoting.h"

#include <algorithm>

namespace {

bool holds_nul(std::wstring_view text) { return text.find(L'\0') != std::wstring_view::npos; }

}  // namespace

std::wstring quoted_argument(std::wstring_view argument) {
  // Without quotes an empty argument would vanish from the line.
  const bool quoted = argument.empty() || argument.find_first_of(L" \t") != std::wstring_view::npos;
  std::wstring text;
  if (quoted) {
    text += L'"';
  }
  // The run is held back because its spelling depends on what follows: one backslash before a
  // quote becomes three, but before a letter stays one.
  std::size_t backslashes = 0;
  for (const wchar_t unit : argument) {
    if (unit == L'\\') {
      ++backslashes;
      continue;
    }
    if (unit == L'"') {
      // Each backslash of the run escaped, then the quote itself.
      text.append(2 * backslashes + 1, L'\\');
    } else {
      text.append(backslashes, L'\\');
    }
    backslashes = 0;
    text += unit;
  }
  // Before the closing quote the run is doubled so that it stays literal.
  text.append(quoted ? 2 * backslashes : backslashes, L'\\');
  if (quoted) {
    text += L'"';
  }
  return text;
}

std::optional<std::wstring> compose_command_line(std::wstring_view program, std::span<const std::wstring> arguments) {
  // A NUL would end the line early for its reader, losing later arguments.
  if (holds_nul(program) || std::any_of(arguments.begin(), arguments.end(),
                                        [](const std::wstring& argument) { return holds_nul(argument); })) {
    return std::nullopt;
  }
  std::wstring line = L"\"";
  // Backslashes in the program name are not escapes, so it skips quoted_argument.
  line.append(program);
  line += L'"';
  for (const std::wstring& argument : arguments) {
    line += L' ';
    line += quoted_argument(argument);
  }
  return line;
}
