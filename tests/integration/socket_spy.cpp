#include "integration/socket_spy.h"

#include <algorithm>

SocketSpy::SocketSpy(SocketFault fault)
    : fault_(fault),
      socket_([this](int family, int type, int protocol, LPWSAPROTOCOL_INFOW info, GROUP group, DWORD flags) {
        if (hits("WSASocketW")) {
          return INVALID_SOCKET;
        }
        const SOCKET made = decltype(socket_)::real(family, type, protocol, info, group, flags);
        if (made != INVALID_SOCKET) {
          opened_.push_back(made);
        }
        return made;
      }),
      bind_([this](SOCKET socket, const sockaddr* address, int length) {
        return hits("bind") ? SOCKET_ERROR : decltype(bind_)::real(socket, address, length);
      }),
      listen_([this](SOCKET socket, int backlog) {
        return hits("listen") ? SOCKET_ERROR : decltype(listen_)::real(socket, backlog);
      }),
      getsockname_([this](SOCKET socket, sockaddr* address, int* length) {
        return hits("getsockname") ? SOCKET_ERROR : decltype(getsockname_)::real(socket, address, length);
      }),
      connect_([this](SOCKET socket, const sockaddr* address, int length) {
        connects_.push_back(ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port));
        return decltype(connect_)::real(socket, address, length);
      }),
      ioctlsocket_([this](SOCKET socket, long command, u_long* value) {
        return hits("ioctlsocket") ? SOCKET_ERROR : decltype(ioctlsocket_)::real(socket, command, value);
      }),
      select_([this](int count, fd_set* readable, fd_set* writable, fd_set* failed, auto* timeout) {
        select_timeouts_.push_back(timeout == nullptr ? std::nullopt : std::optional<timeval>(*timeout));
        return hits("select") ? SOCKET_ERROR : decltype(select_)::real(count, readable, writable, failed, timeout);
      }),
      closesocket_([this](SOCKET socket) {
        closed_.push_back(socket);
        return decltype(closesocket_)::real(socket);
      }) {}

int SocketSpy::calls_of(std::string_view call) const {
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

bool SocketSpy::hits(std::string_view call) {
  // Stored before counting, so the first call counts as 1. With {"ioctlsocket", 2}, the first call
  // passes, the second fails and a third passes again. An empty fault name matches none of the
  // hooks' names.
  calls_.push_back(call);
  if (call != fault_.call || calls_of(call) != fault_.on_call) {
    return false;
  }
  WSASetLastError(fault_.error);
  return true;
}
