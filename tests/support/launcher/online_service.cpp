#include "support/launcher/online_service.h"

#include <cstdint>
#include <utility>

#include "launcher/probe.h"

namespace {

// The online host of the test build, as the launcher is built with it.
constexpr std::string_view ONLINE_TEST_HOST = LUMATROVE_ONLINE_HOST;
// The online service's port, written out rather than taken from the
// launcher: a launcher that probed another port would not find it.
constexpr std::uint16_t ONLINE_SERVICE_PORT = 443;
constexpr DWORD BIND_RETRY_MS = 60000;
constexpr DWORD BIND_PAUSE_MS = 250;

std::vector<SocketAddress> online_addresses() {
  return resolve_addresses(ONLINE_TEST_HOST, ONLINE_SERVICE_PORT).value_or(std::vector<SocketAddress>());
}

// A listener on each address, or none at all when one cannot be had.
std::vector<UniqueSocket> listen_on_each(const std::vector<SocketAddress>& addresses) {
  std::vector<UniqueSocket> listeners;
  for (const SocketAddress& address : addresses) {
    UniqueSocket socket = open_tcp_socket(address.family());
    if (!socket || bind(socket.get(), address.get(), address.length) != 0 || listen(socket.get(), SOMAXCONN) != 0) {
      return {};
    }
    listeners.push_back(std::move(socket));
  }
  return listeners;
}

}  // namespace

OnlineServiceStandIn::OnlineServiceStandIn() {
  const std::vector<SocketAddress> addresses = online_addresses();
  if (addresses.empty()) {
    failure_ =
        std::string(ONLINE_TEST_HOST) + " resolves to no address here, so the launcher cannot take the online path";
    return;
  }
  const ULONGLONG deadline = GetTickCount64() + BIND_RETRY_MS;
  while (true) {
    listeners_ = listen_on_each(addresses);
    if (!listeners_.empty()) {
      return;
    }
    if (GetTickCount64() >= deadline) {
      break;
    }
    Sleep(BIND_PAUSE_MS);
  }
  failure_ = "cannot listen on port " + std::to_string(ONLINE_SERVICE_PORT) + " of every address of " +
             std::string(ONLINE_TEST_HOST) + " for " + std::to_string(BIND_RETRY_MS / 1000) +
             " s, so the launcher would not take the online path: the port is held by another program, or this "
             "user may not bind ports below 1024";
}

bool online_port_taken() {
  for (const SocketAddress& address : online_addresses()) {
    const UniqueSocket socket = open_tcp_socket(address.family());
    if (socket && connect(socket.get(), address.get(), address.length) == 0) {
      return true;
    }
  }
  return false;
}
