/*
 * Checks the full token list server_arguments builds from a folder, a port and a state directory,
 * with ports from 1 up to 65535, the largest a 16-bit value holds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/command_line.h"

TEST(ServerArguments, AreTheEightTokensWithThePortInDecimal) {
  struct Case {
    std::uint16_t port;
    std::wstring_view text;
  };
  const Case cases[] = {{8730, L"8730"}, {1, L"1"}, {10, L"10"}, {65535, L"65535"}};
  for (const Case& c : cases) {
    const std::vector<std::wstring> expected = {
        L"serve", L"a", L"--addr", L"127.0.0.1", L"--port", std::wstring(c.text), L"--state-dir", L"s"};
    EXPECT_EQ(server_arguments(L"a", c.port, L"s"), expected);
  }
}
