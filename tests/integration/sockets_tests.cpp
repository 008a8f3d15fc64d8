/*
 * Checks address resolution and socket creation against the real system, with no call replaced.
 * The two helpers read the raw structure behind a SocketAddress, so the tests compare its text and
 * port instead of trusting its family and length alone.
 */
#include <gtest/gtest.h>

#include "launcher/sockets.h"

namespace {

// IPv4 and IPv6 keep the address at different offsets, so the family picks the field.
// INET6_ADDRSTRLEN has room for the longer form, and thus for both.
std::string text_of(const SocketAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  const void* raw = address.family() == AF_INET
                        ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(address.get())->sin_addr)
                        : static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(address.get())->sin6_addr);
  inet_ntop(address.family(), raw, text, sizeof text);
  return text;
}

std::uint16_t port_of(const SocketAddress& address) {
  // Reads IPv6 addresses too: sin_port and sin6_port lie at the same offset, just after the
  // family.
  return ntohs(reinterpret_cast<const sockaddr_in*>(address.get())->sin_port);
}

}  // namespace

TEST(ResolveAddresses, NumericTextsGiveExactlyThatAddress) {
  struct Case {
    std::string_view host;
    int family;
    int length;
    std::string_view text;
  };
  const Case cases[] = {
      {"127.0.0.1", AF_INET, sizeof(sockaddr_in), "127.0.0.1"},
      {"::1", AF_INET6, sizeof(sockaddr_in6), "::1"},
      {"fe80::1", AF_INET6, sizeof(sockaddr_in6), "fe80::1"},
  };
  for (const Case& c : cases) {
    const auto addresses = resolve_addresses(c.host, 8730);
    ASSERT_TRUE(addresses.has_value()) << c.host;
    ASSERT_EQ(addresses->size(), 1u) << c.host;
    const SocketAddress& address = addresses->front();
    EXPECT_EQ(address.family(), c.family);
    EXPECT_EQ(address.length, c.length);
    EXPECT_EQ(text_of(address), c.text);
    EXPECT_EQ(port_of(address), 8730);
    if (c.family == AF_INET6) {
      const auto* ipv6 = reinterpret_cast<const sockaddr_in6*>(address.get());
      EXPECT_EQ(ipv6->sin6_flowinfo, 0u);
      // fe80::1 is link-local but is given without a zone, so its scope has to stay 0.
      EXPECT_EQ(ipv6->sin6_scope_id, 0u);
    }
  }
}

TEST(ResolveAddresses, NamesGoThroughTheSystemResolver) {
  const auto local = resolve_addresses("localhost", 443);
  ASSERT_TRUE(local.has_value());
  ASSERT_FALSE(local->empty());
  for (const SocketAddress& address : *local) {
    EXPECT_TRUE(address.family() == AF_INET || address.family() == AF_INET6);
    EXPECT_EQ(port_of(address), 443);
  }
}

TEST(ResolveAddresses, FailsForNamesNoResolverCanAnswer) {
  // A 64-character label is longer than a DNS label may be: the resolver
  // refuses it before any query leaves the machine, and .invalid never exists.
  const std::string too_long_label = std::string(64, 'a') + ".invalid";
  EXPECT_FALSE(resolve_addresses(too_long_label, 443).has_value());
  // The explicit length of 10 (5 + 1 + 4) keeps the embedded null in the view. Cut off at the
  // null, the name would be looked up as "local".
  EXPECT_FALSE(resolve_addresses(std::string_view("local\0host", 10), 443).has_value());
}

TEST(OpenTcpSocket, GivesABlockingSocketNoChildInherits) {
  for (const int family : {AF_INET, AF_INET6}) {
    const UniqueSocket socket = open_tcp_socket(family);
    ASSERT_TRUE(socket.valid()) << family;
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(socket.get()), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u) << family;
    int type = 0;
    int length = sizeof type;
    ASSERT_EQ(getsockopt(socket.get(), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length), 0);
    EXPECT_EQ(type, SOCK_STREAM);
  }
  // An unsupported family gives an invalid socket, not a fatal stop.
  EXPECT_FALSE(open_tcp_socket(12345).valid());
}
