#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/unique_resource.h"

// A socket; empty: INVALID_SOCKET.
using UniqueSocket = UniqueAny<SOCKET, &closesocket, ALL_BITS_SET>;

// An IPv4 or IPv6 socket address with its port, as the system takes it.
struct SocketAddress {
  sockaddr_storage storage{};
  int length = 0;

  [[nodiscard]] int family() const { return storage.ss_family; }
  [[nodiscard]] const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

// Starts the Windows socket library (2.2) once per process; a failure is a
// fatal stop.
void ensure_socket_library();

// The addresses of `host` with `port`: a numeric IPv4 or IPv6 text gives that
// one address without asking the name service; any other name is resolved by
// the system, IPv4 and IPv6 entries in the system's order. None when the
// resolution fails.
std::optional<std::vector<SocketAddress>> resolve_addresses(std::string_view host, std::uint16_t port);

// A blocking TCP socket of the family that no child process can inherit;
// empty when it cannot be made.
UniqueSocket open_tcp_socket(int family);
