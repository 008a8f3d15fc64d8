#include "launcher/sockets.h"

#include <cstring>
#include <string>

#include "base/fatal_stop.h"

namespace {

using UniqueAddressInfo = UniqueAny<addrinfo*, &freeaddrinfo, 0>;

// The IPv4 address (a sockaddr_in) or IPv6 address (a sockaddr_in6) of
// `family` at `address`, with `port`.
SocketAddress with_port(int family, const void* address, std::uint16_t port) {
  SocketAddress with;
  with.length = static_cast<int>(family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6));
  std::memcpy(&with.storage, address, static_cast<std::size_t>(with.length));
  if (family == AF_INET) {
    reinterpret_cast<sockaddr_in*>(&with.storage)->sin_port = htons(port);
  } else {
    reinterpret_cast<sockaddr_in6*>(&with.storage)->sin6_port = htons(port);
  }
  return with;
}

std::optional<SocketAddress> numeric_address(const std::string& host, std::uint16_t port) {
  // inet_pton takes only the full dotted form, so a short form such as "127.1" is left to the
  // resolver.
  if (in_addr ipv4{}; inet_pton(AF_INET, host.c_str(), &ipv4) == 1) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr = ipv4;
    return with_port(AF_INET, &address, port);
  }
  if (in6_addr ipv6{}; inet_pton(AF_INET6, host.c_str(), &ipv6) == 1) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = ipv6;
    return with_port(AF_INET6, &address, port);
  }
  return std::nullopt;
}

BOOL CALLBACK start_socket_library(INIT_ONCE*, void*, void**) {
  WSADATA data{};
  const int result = WSAStartup(MAKEWORD(2, 2), &data);
  if (result != 0) {
    // fatal_stop does not return, so the callback reports success to InitOnceExecuteOnce only when
    // Winsock has started.
    fatal_stop("assertion failed: WSAStartup(2.2) returned " + std::to_string(result) + ", expected 0");
  }
  return TRUE;
}

}  // namespace

void ensure_socket_library() {
  // Once per process, whichever thread asks first; the others wait for it.
  static INIT_ONCE started{};  // all zero, as INIT_ONCE_STATIC_INIT
  static_cast<void>(InitOnceExecuteOnce(&started, start_socket_library, nullptr, nullptr));
}

std::optional<std::vector<SocketAddress>> resolve_addresses(std::string_view host, std::uint16_t port) {
  const std::string node(host);
  // The calls below read the name up to its first null, so "a\0b" would otherwise be looked up as
  // "a".
  if (node.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  if (std::optional<SocketAddress> numeric = numeric_address(node, port)) {
    return std::vector<SocketAddress>{*numeric};
  }
  ensure_socket_library();
  addrinfo hints{};
  // Without a socket type the resolver may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  UniqueAddressInfo chain;
  if (getaddrinfo(node.c_str(), nullptr, &hints, chain.put()) != 0) {
    return std::nullopt;
  }
  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = chain.get(); entry != nullptr; entry = entry->ai_next) {
    // The length is checked before with_port copies a whole structure from the entry. Other
    // families are skipped, so the result can be an empty list, which differs from the none of a
    // failed lookup.
    if ((entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) ||
        (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6))) {
      addresses.push_back(with_port(entry->ai_family, entry->ai_addr, port));
    }
  }
  return addresses;
}

UniqueSocket open_tcp_socket(int family) {
  ensure_socket_library();
  UniqueSocket socket(WSASocketW(family, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
  if (socket) {
    return socket;
  }
  const int error = WSAGetLastError();
  if (error != WSAEPROTOTYPE && error != WSAEINVAL) {
    return {};
  }
  // Systems without the no-inherit flag: clear the inherit flag afterwards.
  socket.reset(WSASocketW(family, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED));
  if (socket && !SetHandleInformation(reinterpret_cast<HANDLE>(socket.get()), HANDLE_FLAG_INHERIT, 0)) {
    socket.reset();
  }
  return socket;
}
