#include "server/port_selection.h"

#include <cstring>
#include <string>

#include "base/fatal_stop.h"
#include "launcher/loopback.h"
#include "launcher/sockets.h"

namespace {

constexpr int LISTEN_BACKLOG = 128;
// Large enough for any address family getsockname can report.
constexpr int LOCAL_ADDRESS_BUFFER = 128;

// A socket bound to the address and listening; empty when any step fails.
UniqueSocket listening_socket(const SocketAddress& address) {
  UniqueSocket socket = open_tcp_socket(address.family());
  if (!socket) {
    return {};
  }
  if (bind(socket.get(), address.get(), address.length) != 0 || listen(socket.get(), LISTEN_BACKLOG) != 0) {
    return {};
  }
  return socket;
}

}  // namespace

std::optional<std::uint16_t> port_of_local_address(std::span<const std::byte> address, int length) {
  if (address.size() < 4) {
    return std::nullopt;
  }
  std::uint16_t family = 0;
  std::memcpy(&family, address.data(), sizeof family);
  int form_size = 0;
  if (family == AF_INET) {
    form_size = static_cast<int>(sizeof(sockaddr_in));
  } else if (family == AF_INET6) {
    form_size = static_cast<int>(sizeof(sockaddr_in6));
  } else {
    return std::nullopt;
  }
  if (length < form_size) {
    fatal_stop("assertion failed: the local address is " + std::to_string(length) + " bytes, expected at least " +
               std::to_string(form_size) + " for address family " + std::to_string(family));
  }
  return static_cast<std::uint16_t>((static_cast<unsigned>(address[2]) << 8) | static_cast<unsigned>(address[3]));
}

std::uint16_t select_local_port() {
  const auto addresses = resolve_addresses(LOOPBACK_ADDRESS, 0);
  if (!addresses) {
    return FALLBACK_PORT;
  }
  UniqueSocket listener;
  for (const SocketAddress& address : *addresses) {
    listener = listening_socket(address);
    if (listener) {
      break;
    }
  }
  if (!listener) {
    return FALLBACK_PORT;
  }
  std::byte local[LOCAL_ADDRESS_BUFFER] = {};
  int length = LOCAL_ADDRESS_BUFFER;
  if (getsockname(listener.get(), reinterpret_cast<sockaddr*>(local), &length) != 0) {
    return FALLBACK_PORT;
  }
  return port_of_local_address(local, length).value_or(FALLBACK_PORT);
}
