/*
 * Checks select_local_port on the real loopback interface and port_of_local_address on hand-built
 * address bytes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "server/port_selection.h"
#include "support/launcher/loopback.h"

TEST(SelectLocalPort, GivesASystemAssignedPortThatNothingHolds) {
  for (int run = 0; run < 3; ++run) {
    const std::uint16_t port = select_local_port();
    EXPECT_NE(port, 0);
    EXPECT_NE(port, FALLBACK_PORT) << "a working loopback interface gives an assigned port";
    // Has to come before the listener below, which would accept this connection itself.
    EXPECT_FALSE(connect_loopback(port).valid()) << "nothing listens on " << port << " after the call";
    const LoopbackListener again(SOMAXCONN, port);
    EXPECT_TRUE(again.listening()) << "port " << port << " is free to bind again";
  }
}

TEST(PortOfLocalAddress, ReadsThePortOfIPv4AndIPv6AndRejectsOtherFamilies) {
  struct Case {
    int family;
    int length;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {AF_INET, sizeof(sockaddr_in), 0x1234}, {AF_INET, 128, 0x1234},       {AF_INET6, sizeof(sockaddr_in6), 0x1234},
      {AF_UNSPEC, 128, std::nullopt},         {AF_UNIX, 110, std::nullopt}, {AF_IPX, 16, std::nullopt},
  };
  for (const Case& c : cases) {
    // Both the IPv4 and the IPv6 form keep the port in bytes 2 and 3, after a two-byte family in
    // host order, so one buffer serves every row: 0x12, 0x34 reads as 0x1234. The zeroed 128 bytes
    // cover the largest length in the table.
    std::byte address[128] = {};
    const auto family = static_cast<std::uint16_t>(c.family);
    std::memcpy(address, &family, sizeof family);
    address[2] = std::byte{0x12};  // network byte order: high byte first
    address[3] = std::byte{0x34};
    EXPECT_EQ(port_of_local_address(address, c.length), c.port) << "family " << c.family;
  }
}
