#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

// One argument after the program name, written so that the standard Windows
// argument parsing (CommandLineToArgvW) reads it back unchanged: in double
// quotes when it is empty or holds a space or a tab; backslashes doubled where
// they precede a double quote, which is escaped, or the closing quote.
std::wstring quoted_argument(std::wstring_view argument);

// The program in double quotes, as it is (never escaped), then each argument
// after one space. None when the program or an argument holds a NUL.
std::optional<std::wstring> compose_command_line(std::wstring_view program, std::span<const std::wstring> arguments);
