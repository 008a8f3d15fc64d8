#include "launcher/sockets.h"

#include <cstring>
#include <string>

#include "launcher/reports.h"

namespace {

struct AddressInfoTraits {
  using Value = addrinfo*;
  static Value empty() noexcept { return nullptr; }
  static bool is_valid(Value value) noexcept { return value != nullptr; }
  static void close(Value value) noexcept { freeaddrinfo(value); }
};
using UniqueAddressInfo = UniqueResource<AddressInfoTraits>;

std::optional<SocketAddress> numeric_address(const std::string& host, std::uint16_t port) {
  SocketAddress address;
  auto* ipv4 = reinterpret_cast<sockaddr_in*>(&address.storage);
  if (inet_pton(AF_INET, host.c_str(), &ipv4->sin_addr) == 1) {
    ipv4->sin_family = AF_INET;
    ipv4->sin_port = htons(port);
    address.length = sizeof(sockaddr_in);
    return address;
  }
  auto* ipv6 = reinterpret_cast<sockaddr_in6*>(&address.storage);
  if (inet_pton(AF_INET6, host.c_str(), &ipv6->sin6_addr) == 1) {
    ipv6->sin6_family = AF_INET6;
    ipv6->sin6_port = htons(port);
    address.length = sizeof(sockaddr_in6);
    return address;
  }
  return std::nullopt;
}

SocketAddress with_port(const addrinfo& entry, std::uint16_t port) {
  SocketAddress address;
  if (entry.ai_family == AF_INET) {
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, entry.ai_addr, sizeof ipv4);
    ipv4.sin_port = htons(port);
    std::memcpy(&address.storage, &ipv4, sizeof ipv4);
    address.length = sizeof ipv4;
  } else {
    sockaddr_in6 ipv6{};
    std::memcpy(&ipv6, entry.ai_addr, sizeof ipv6);
    ipv6.sin6_port = htons(port);
    std::memcpy(&address.storage, &ipv6, sizeof ipv6);
    address.length = sizeof ipv6;
  }
  return address;
}

BOOL CALLBACK start_socket_library(INIT_ONCE*, void*, void**) {
  WSADATA data{};
  const int result = WSAStartup(MAKEWORD(2, 2), &data);
  if (result != 0) {
    fatal_stop("assertion failed: WSAStartup(2.2) returned " + std::to_string(result) + ", expected 0");
  }
  return TRUE;
}

}  // namespace

void ensure_socket_library() {
  // Once per process, whichever thread asks first; the others wait for it.
  static INIT_ONCE started{};  // all zero, as INIT_ONCE_STATIC_INIT
  InitOnceExecuteOnce(&started, start_socket_library, nullptr, nullptr);
}

std::optional<std::vector<SocketAddress>> resolve_addresses(std::string_view host, std::uint16_t port) {
  const std::string node(host);
  if (node.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  if (std::optional<SocketAddress> numeric = numeric_address(node, port)) {
    return std::vector<SocketAddress>{*numeric};
  }
  ensure_socket_library();
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* first = nullptr;
  if (getaddrinfo(node.c_str(), nullptr, &hints, &first) != 0) {
    return std::nullopt;
  }
  const UniqueAddressInfo chain(first);
  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = chain.get(); entry != nullptr; entry = entry->ai_next) {
    if ((entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in)) ||
        (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6))) {
      addresses.push_back(with_port(*entry, port));
    }
  }
  return addresses;
}

UniqueSocket open_tcp_socket(int family) {
  ensure_socket_library();
  UniqueSocket socket(
      WSASocketW(family, SOCK_STREAM, 0, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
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
