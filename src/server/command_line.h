#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One argument after the program name, written so that the standard Windows
// argument parsing (CommandLineToArgvW) reads it back unchanged: in double
// quotes when it is empty or holds a space or a tab; backslashes doubled where
// they precede a double quote, which is escaped, or the closing quote.
std::wstring quoted_argument(std::wstring_view argument);

// The program in double quotes, as it is (never escaped), then each argument
// after one space. None when the program or an argument holds a NUL.
std::optional<std::wstring> compose_command_line(std::wstring_view program, std::span<const std::wstring> arguments);

// What the local server is told after its program name:
// serve <assets_dir> --addr 127.0.0.1 --port <port> --state-dir <state_dir>.
std::vector<std::wstring> server_arguments(std::wstring_view assets_dir, std::uint16_t port,
                                           std::wstring_view state_dir);
