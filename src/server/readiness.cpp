#include "server/readiness.h"

#include <windows.h>

#include "launcher/loopback.h"
#include "launcher/sockets.h"

namespace {

// One attempt: true when a connection to any address of the list is
// established (and closed again at once).
bool connection_accepted(std::uint16_t port) {
  const auto addresses = resolve_addresses(LOOPBACK_ADDRESS, port);
  if (!addresses) {
    return false;
  }
  for (const SocketAddress& address : *addresses) {
    const UniqueSocket socket = open_tcp_socket(address.family());
    if (socket && connect(socket.get(), address.get(), address.length) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

void wait_until_ready(std::uint16_t port) {
  for (int attempt = 0; attempt < READY_ATTEMPTS; ++attempt) {
    if (connection_accepted(port)) {
      return;
    }
    Sleep(static_cast<DWORD>(READY_INTERVAL.count()));
  }
}
