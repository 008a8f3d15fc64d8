#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What the local server is told after its program name:
// serve <assets_dir> --addr 127.0.0.1 --port <port> --state-dir <state_dir>.
std::vector<std::wstring> server_arguments(std::wstring_view assets_dir, std::uint16_t port,
                                           std::wstring_view state_dir);
