#include "server/readiness.h"

#include <windows.h>
#include <mstcpip.h>

#include "launcher/loopback.h"

namespace {

bool limit_syn_retransmissions(SOCKET socket, UCHAR retransmissions) {
  TCP_INITIAL_RTO_PARAMETERS parameters{TCP_INITIAL_RTO_UNSPECIFIED_RTT, retransmissions};
  DWORD returned = 0;
  return WSAIoctl(socket, SIO_TCP_INITIAL_RTO, &parameters, sizeof parameters, nullptr, 0, &returned, nullptr,
                  nullptr) == 0;
}

// One attempt: true when a connection to any address of the list is
// established (and closed again at once).
bool connection_accepted(std::uint16_t port) {
  const auto addresses = resolve_addresses(LOOPBACK_ADDRESS, port);
  if (!addresses) {
    return false;
  }
  for (const SocketAddress& address : *addresses) {
    const UniqueSocket socket = open_readiness_socket(address.family());
    if (socket && connect(socket.get(), address.get(), address.length) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

UniqueSocket open_readiness_socket(int family) {
  UniqueSocket socket = open_tcp_socket(family);
  // Systems before Windows 10 build 16299 take one retransmission at least:
  // where "none" is refused as invalid (WSAEINVAL), one is asked. Any other
  // refusal (a system without the request, Wine) leaves the system's
  // retransmissions: dropped, as every failure of the wait is.
  if (socket && !limit_syn_retransmissions(socket.get(), TCP_INITIAL_RTO_NO_SYN_RETRANSMISSIONS) &&
      WSAGetLastError() == WSAEINVAL) {
    static_cast<void>(limit_syn_retransmissions(socket.get(), 1));
  }
  return socket;
}

void wait_until_ready(std::uint16_t port) {
  for (int attempt = 0; attempt < READY_ATTEMPTS; ++attempt) {
    if (connection_accepted(port)) {
      return;
    }
    Sleep(static_cast<DWORD>(READY_INTERVAL.count()));
  }
}
