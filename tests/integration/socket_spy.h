#pragma once

// Watches the socket calls that the code under test makes on the test's
// thread, and fails one of them on request.
#include <winsock2.h>

#include <optional>
#include <string_view>
#include <vector>

#include "support/import_patch.h"

// The call to fail: its name, which of its calls (counting from 1), and the
// error it reports.
struct SocketFault {
  std::string_view call;  // "WSASocketW", "bind", "listen", "getsockname", "ioctlsocket", "select"
  int on_call = 1;
  int error = 0;
};

// Records the sockets made and closed and the ports connected to, passing
// every call on to the system except the one the fault names.
class SocketSpy {
 public:
  explicit SocketSpy(SocketFault fault = {});
  SocketSpy(const SocketSpy&) = delete;
  SocketSpy& operator=(const SocketSpy&) = delete;
  ~SocketSpy() = default;

  [[nodiscard]] const std::vector<SOCKET>& opened() const { return opened_; }
  [[nodiscard]] const std::vector<SOCKET>& closed() const { return closed_; }
  // The port of each connect, in the order of the calls.
  [[nodiscard]] const std::vector<std::uint16_t>& connects() const { return connects_; }
  // The time-out of each select, in the order of the calls (null: none).
  [[nodiscard]] const std::vector<std::optional<timeval>>& select_timeouts() const { return select_timeouts_; }
  // How often the named call was made, failed or not.
  [[nodiscard]] int calls_of(std::string_view call) const;

 private:
  // Counts the call; true when the fault is to hit it.
  bool hits(std::string_view call);

  SocketFault fault_;
  std::vector<std::string_view> calls_;
  std::vector<SOCKET> opened_;
  std::vector<SOCKET> closed_;
  std::vector<std::uint16_t> connects_;
  std::vector<std::optional<timeval>> select_timeouts_;

  Hook<"ws2_32.dll", "WSASocketW", decltype(WSASocketW)> socket_;
  Hook<"ws2_32.dll", "bind", decltype(bind)> bind_;
  Hook<"ws2_32.dll", "listen", decltype(listen)> listen_;
  Hook<"ws2_32.dll", "getsockname", decltype(getsockname)> getsockname_;
  Hook<"ws2_32.dll", "connect", decltype(connect)> connect_;
  Hook<"ws2_32.dll", "ioctlsocket", decltype(ioctlsocket)> ioctlsocket_;
  Hook<"ws2_32.dll", "select", decltype(select)> select_;
  Hook<"ws2_32.dll", "closesocket", decltype(closesocket)> closesocket_;
};
