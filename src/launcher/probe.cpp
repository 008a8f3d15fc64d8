#include "launcher/probe.h"

#include "launcher/sockets.h"

namespace {

bool set_non_blocking(const UniqueSocket& socket, bool non_blocking) {
  u_long value = non_blocking ? 1 : 0;
  return ioctlsocket(socket.get(), static_cast<long>(FIONBIO), &value) == 0;
}

// Waits for a connection under way: writable means connected; an exception
// alone means connected only when the socket reports no pending error.
bool connection_completes(const UniqueSocket& socket) {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(socket.get(), &writable);
  fd_set failed;
  FD_ZERO(&failed);
  FD_SET(socket.get(), &failed);
  timeval timeout{PROBE_TIMEOUT_SECONDS, 0};
  const int ready = select(1, nullptr, &writable, &failed, &timeout);
  if (ready <= 0) {
    return false;
  }
  if (writable.fd_count == 1) {
    return true;
  }
  int pending_error = 0;
  int length = sizeof pending_error;
  const bool read =
      getsockopt(socket.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending_error), &length) == 0;
  return read && pending_error == 0;
}

}  // namespace

bool probe_online(std::string_view host, std::uint16_t port) {
  const auto addresses = resolve_addresses(host, port);
  if (!addresses || addresses->empty()) {
    return false;
  }
  const SocketAddress& address = addresses->front();
  const UniqueSocket socket = open_tcp_socket(address.family());
  if (!socket || !set_non_blocking(socket, true)) {
    return false;
  }
  const bool connected_at_once = connect(socket.get(), address.get(), address.length) == 0;
  // The error is read before the socket mode is changed back, because that call may overwrite it.
  // WSAEWOULDBLOCK means the connect is still going on; any other error is a final no.
  const bool under_way = !connected_at_once && WSAGetLastError() == WSAEWOULDBLOCK;
  if (!set_non_blocking(socket, false)) {
    return false;
  }
  return connected_at_once || (under_way && connection_completes(socket));
}
