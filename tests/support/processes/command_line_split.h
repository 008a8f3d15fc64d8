#pragma once

#include <string>
#include <vector>

// The command line as the standard Windows argument parsing splits it
// (CommandLineToArgvW); empty where the system cannot split it.
std::vector<std::wstring> split_command_line(const wchar_t* command_line);
