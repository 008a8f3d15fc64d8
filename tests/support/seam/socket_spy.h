#pragma once

// Watches the socket calls that the code under test makes on the test's
// thread, and fails one of them on request.
#include <winsock2.h>

#include <chrono>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "support/seam/import_patch.h"

// The call to fail: its name, which of its calls (counting from 1) and how
// many calls from there on, and the error it reports.
struct SocketFault {
  // "WSASocketW", "bind", "listen", "getsockname", "connect", "ioctlsocket",
  // "WSAIoctl" or "select"
  std::string_view call;
  int on_call = 1;
  int error = 0;
  int calls = 1;
};

// How long a refused loopback connect takes.
enum class RefusalTiming {
  // As the system gives it: at once under Wine.
  system,
  // As Windows gives it, also under Wine: the connection request is sent
  // again every 500 ms and the refusal reported 500 ms after the last one,
  // about 2 s in all with the system's default of retransmissions, 1 s
  // when SIO_TCP_INITIAL_RTO asked for one retransmission, at once when it
  // asked for none. A listener that appears meanwhile is reached at the
  // next request. SIO_TCP_INITIAL_RTO is taken, as Windows 10 build 16299
  // and later take it. On Windows itself, this is the system's timing.
  windows,
};

// Records the sockets made and closed, the calls on each and the ports
// connected to, passing every call on to the system except the one the
// fault names.
class SocketSpy {
 public:
  using Clock = std::chrono::steady_clock;

  // One connect, as it was asked and answered.
  struct Connect {
    SOCKET socket;
    std::uint16_t port;
    int error;  // 0: connected
    Clock::time_point start;
    Clock::time_point end;
  };
  // One SIO_TCP_INITIAL_RTO request (Rtt, MaxSynRetransmissions).
  struct InitialRto {
    SOCKET socket;
    USHORT rtt;
    UCHAR max_syn_retransmissions;
    int error;  // 0: taken
  };
  // One select: its time-out (null: none) and the sockets of each set.
  struct Select {
    std::optional<timeval> timeout;
    std::optional<std::vector<SOCKET>> readable;
    std::optional<std::vector<SOCKET>> writable;
    std::optional<std::vector<SOCKET>> failed;
  };

  explicit SocketSpy(SocketFault fault = {}, RefusalTiming timing = RefusalTiming::system);
  SocketSpy(const SocketSpy&) = delete;
  SocketSpy& operator=(const SocketSpy&) = delete;
  ~SocketSpy() = default;

  [[nodiscard]] const std::vector<SOCKET>& opened() const { return opened_; }
  [[nodiscard]] const std::vector<SOCKET>& closed() const { return closed_; }
  // The port of each connect, in the order of the calls.
  [[nodiscard]] std::vector<std::uint16_t> connects() const;
  [[nodiscard]] const std::vector<Connect>& connect_calls() const { return connect_calls_; }
  [[nodiscard]] const std::vector<InitialRto>& initial_rto_requests() const { return initial_rto_requests_; }
  [[nodiscard]] const std::vector<Select>& selects() const { return selects_; }
  // The time-out of each select, in the order of the calls (null: none).
  [[nodiscard]] std::vector<std::optional<timeval>> select_timeouts() const;
  // The calls made on each socket made while the spy watched, in the order
  // the sockets were made: from its making ("WSASocketW") to its closing
  // ("closesocket"), with "ioctlsocket", "WSAIoctl" and "connect" between.
  [[nodiscard]] std::vector<std::vector<std::string_view>> socket_lives() const;
  // How often the named call was made, failed or not.
  [[nodiscard]] int calls_of(std::string_view call) const;

 private:
  // Counts the call; true when the fault is to hit it.
  bool hits(std::string_view call);
  void note(SOCKET socket, std::string_view call) { calls_on_.push_back({socket, call}); }
  // The SYN retransmissions of the socket, as it asked for them.
  [[nodiscard]] int retransmissions_of(SOCKET socket) const;
  // Whether something listens at the address, asked by a connect of a
  // socket of the spy's own, closed at once.
  [[nodiscard]] bool accepts(const sockaddr* address, int length) const;
  // A blocking connect to a loopback address, timed as Windows times it.
  int connect_as_windows(SOCKET socket, const sockaddr* address, int length);

  SocketFault fault_;
  bool windows_timing_;
  std::vector<std::string_view> calls_;
  std::vector<std::pair<SOCKET, std::string_view>> calls_on_;
  std::vector<SOCKET> opened_;
  std::vector<SOCKET> closed_;
  std::vector<Connect> connect_calls_;
  std::vector<InitialRto> initial_rto_requests_;
  std::vector<Select> selects_;
  // The sockets switched to non-blocking mode, and the retransmissions each
  // socket asked for.
  std::map<SOCKET, bool> non_blocking_;
  std::map<SOCKET, UCHAR> max_syn_retransmissions_;

  Hook<"ws2_32.dll", "WSASocketW", decltype(WSASocketW)> socket_;
  Hook<"ws2_32.dll", "bind", decltype(bind)> bind_;
  Hook<"ws2_32.dll", "listen", decltype(listen)> listen_;
  Hook<"ws2_32.dll", "getsockname", decltype(getsockname)> getsockname_;
  Hook<"ws2_32.dll", "connect", decltype(connect)> connect_;
  Hook<"ws2_32.dll", "ioctlsocket", decltype(ioctlsocket)> ioctlsocket_;
  Hook<"ws2_32.dll", "WSAIoctl", decltype(WSAIoctl)> wsa_ioctl_;
  Hook<"ws2_32.dll", "select", decltype(select)> select_;
  Hook<"ws2_32.dll", "closesocket", decltype(closesocket)> closesocket_;
};
