#include "server/command_line.h"

#include <string>

#include "launcher/loopback.h"

std::vector<std::wstring> server_arguments(std::wstring_view assets_dir, std::uint16_t port,
                                           std::wstring_view state_dir) {
  // The address and the decimal digits are ASCII: each unit widens to one.
  const std::string port_digits = std::to_string(port);
  return {L"serve",       std::wstring(assets_dir),
          L"--addr",      std::wstring(LOOPBACK_ADDRESS.begin(), LOOPBACK_ADDRESS.end()),
          L"--port",      std::wstring(port_digits.begin(), port_digits.end()),
          L"--state-dir", std::wstring(state_dir)};
}
