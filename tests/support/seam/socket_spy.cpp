/*
 * Stands between the code under test and Winsock: each hooked call is written down, failed when
 * the chosen fault hits it, and otherwise passed to the real function. The hooks share the spy's
 * records, so what one call leaves behind steers later ones: an ioctlsocket decides whether a
 * connect is modelled, and a recorded connect decides when a select may report its refusal. When
 * Windows timing is requested under Wine, refused loopback connects are stretched to the length
 * they have on Windows. The spy's own calls go straight to the real functions and so stay out of
 * the records.
 */
#include "support/seam/socket_spy.h"

#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "support/system/system_conditions.h"

namespace {

using std::chrono::milliseconds;

// Windows sends a refused connection request again every 500 ms and
// reports the refusal after about 2 s: modelled as three requests more,
// unless the socket asked otherwise, and the report 500 ms after the last.
constexpr milliseconds SYN_INTERVAL{500};
// Not counting the first request: with 3, requests go out at 0, 500, 1000 and 1500 ms.
constexpr int DEFAULT_SYN_RETRANSMISSIONS = 3;

// Looks at the top byte in host order, so the whole 127 block counts: 0x7F000001 >> 24 is 0x7F, or
// 127. An address of a family other than IPv4 and IPv6 is not loopback.
bool is_loopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  }
  return address->sa_family == AF_INET6 &&
         IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
}

// The retransmissions of a socket that asked for `asked`: none asked, 0 and
// 0xFF mean the system's default.
int syn_retransmissions(std::optional<UCHAR> asked) {
  if (!asked || *asked == TCP_INITIAL_RTO_DEFAULT_MAX_SYN_RETRANSMISSIONS ||
      *asked == TCP_INITIAL_RTO_UNSPECIFIED_MAX_SYN_RETRANSMISSIONS) {
    return DEFAULT_SYN_RETRANSMISSIONS;
  }
  // As 0 already stands for the default, a request for no retransmission has a marker value of its
  // own, which must become 0 here and not be taken as a count.
  return *asked == TCP_INITIAL_RTO_NO_SYN_RETRANSMISSIONS ? 0 : *asked;
}

// How long after its first request Windows reports a refused connect.
milliseconds refusal_delay(int retransmissions) {
  // With 3 retransmissions this is 500 ms * 4 = 2000 ms and with 1 it is 1000 ms. None is a case
  // apart: the formula would give 500 ms, but the refusal is then reported at once.
  return retransmissions == 0 ? milliseconds(0) : SYN_INTERVAL * (retransmissions + 1);
}

// SleepEx rather than Sleep, which tests count as the wait's pauses.
void sleep_until(SocketSpy::Clock::time_point when) {
  // Rounded up, so that a remainder of 0.4 ms becomes a sleep of 1 ms and not of none. A time
  // already past gives zero or less and no sleep.
  const auto left = std::chrono::ceil<milliseconds>(when - SocketSpy::Clock::now());
  if (left > milliseconds(0)) {
    SleepEx(static_cast<DWORD>(left.count()), FALSE);
  }
}

std::optional<std::vector<SOCKET>> sockets_of(const fd_set* set) {
  // A set that was not passed is kept apart from one that was passed empty.
  if (set == nullptr) {
    return std::nullopt;
  }
  // Only the first fd_count entries of the array are in use; the rest may hold anything.
  return std::vector<SOCKET>(set->fd_array, set->fd_array + set->fd_count);
}

}  // namespace

// The hooks are declared after the records in the class, so the records exist before the first
// hook is made and outlive the last one. Windows timing is modelled only under Wine; elsewhere the
// flag stays false and the system's own timing applies.
SocketSpy::SocketSpy(SocketFault fault, RefusalTiming timing)
    : fault_(fault),
      windows_timing_(timing == RefusalTiming::windows && running_under_wine()),
      socket_([this](int family, int type, int protocol, LPWSAPROTOCOL_INFOW info, GROUP group, DWORD flags) {
        // A call that the fault hits makes no socket, so it is counted but starts no life in the
        // per-socket record.
        if (hits("WSASocketW")) {
          return INVALID_SOCKET;
        }
        const SOCKET made = decltype(socket_)::real(family, type, protocol, info, group, flags);
        if (made != INVALID_SOCKET) {
          opened_.push_back(made);
          note(made, "WSASocketW");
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
        note(socket, "connect");
        // The port lies at the same offset in sockaddr_in and sockaddr_in6, so this one cast reads
        // it for both families.
        Connect call{socket, ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port), 0, Clock::now(), {}};
        // A socket not seen before gets the value false here, which fits the blocking mode that
        // new sockets start in. Non-blocking connects go to the system at once, and the select
        // hook delays their refusal instead.
        const bool modelled = windows_timing_ && !non_blocking_[socket] && is_loopback(address);
        int result = SOCKET_ERROR;
        if (!hits("connect")) {
          result = modelled ? connect_as_windows(socket, address, length)
                            : decltype(connect_)::real(socket, address, length);
        }
        // Read before anything else runs, since the bookkeeping below may change the thread's last
        // error; it is set again just before returning, so the caller sees the error of the
        // connect.
        call.error = result == 0 ? 0 : WSAGetLastError();
        call.end = Clock::now();
        connect_calls_.push_back(call);
        WSASetLastError(call.error);
        return result;
      }),
      ioctlsocket_([this](SOCKET socket, long command, u_long* value) {
        note(socket, "ioctlsocket");
        if (hits("ioctlsocket")) {
          return SOCKET_ERROR;
        }
        const int result = decltype(ioctlsocket_)::real(socket, command, value);
        // Only a switch that succeeded changes the mode, so a failed call leaves the socket
        // treated as before.
        if (result == 0 && command == static_cast<long>(FIONBIO)) {
          non_blocking_[socket] = *value != 0;
        }
        return result;
      }),
      wsa_ioctl_([this](SOCKET socket, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size,
                        LPDWORD returned, LPWSAOVERLAPPED overlapped, LPWSAOVERLAPPED_COMPLETION_ROUTINE routine) {
        note(socket, "WSAIoctl");
        // The size is checked before the parameters are read, so a buffer too short for them is
        // passed on but not recorded as a request.
        const bool initial_rto =
            code == SIO_TCP_INITIAL_RTO && in != nullptr && in_size >= sizeof(TCP_INITIAL_RTO_PARAMETERS);
        TCP_INITIAL_RTO_PARAMETERS asked{};
        if (initial_rto) {
          asked = *static_cast<const TCP_INITIAL_RTO_PARAMETERS*>(in);
        }
        int result = SOCKET_ERROR;
        if (hits("WSAIoctl")) {
          result = SOCKET_ERROR;
        } else if (windows_timing_ && initial_rto) {
          // Taken, as Windows 10 build 16299 and later take it.
          if (returned != nullptr) {
            *returned = 0;
          }
          result = 0;
        } else {
          result = decltype(wsa_ioctl_)::real(socket, code, in, in_size, out, out_size, returned, overlapped, routine);
        }
        const int error = result == 0 ? 0 : WSAGetLastError();
        if (initial_rto) {
          initial_rto_requests_.push_back({socket, asked.Rtt, asked.MaxSynRetransmissions, error});
          // Only a request that was taken affects later timing; a failed one is recorded with its
          // error while the socket keeps its earlier setting.
          if (result == 0) {
            max_syn_retransmissions_[socket] = asked.MaxSynRetransmissions;
          }
        }
        WSASetLastError(error);
        return result;
      }),
      select_([this](int count, fd_set* readable, fd_set* writable, fd_set* failed, auto* timeout) {
        // The sets are copied before the real call because select overwrites them with the sockets
        // that are ready.
        selects_.push_back({timeout == nullptr ? std::nullopt : std::optional<timeval>(*timeout), sockets_of(readable),
                            sockets_of(writable), sockets_of(failed)});
        if (hits("select")) {
          return SOCKET_ERROR;
        }
        const Clock::time_point start = Clock::now();
        const int result = decltype(select_)::real(count, readable, writable, failed, timeout);
        // Errors, time-outs and calls without a time-out go back to the caller as the system gave
        // them.
        if (!windows_timing_ || result <= 0 || timeout == nullptr) {
          return result;
        }
        // A refusal that the system reported at once, Windows reports only
        // after the retransmissions of its connect, or not before the
        // time-out ends.
        const Clock::time_point time_out =
            start + std::chrono::seconds(timeout->tv_sec) + std::chrono::microseconds(timeout->tv_usec);
        for (u_int i = 0; failed != nullptr && i < failed->fd_count; ++i) {
          const SOCKET socket = failed->fd_array[i];
          // Searched from the newest connect back, as a socket may have connected more than once
          // and handle values can be used again. Only a connect left pending with WSAEWOULDBLOCK
          // has a refusal still to be timed.
          const auto last = std::find_if(connect_calls_.rbegin(), connect_calls_.rend(),
                                         [socket](const Connect& call) { return call.socket == socket; });
          if (last == connect_calls_.rend() || last->error != WSAEWOULDBLOCK) {
            continue;
          }
          const Clock::time_point refused = last->start + refusal_delay(retransmissions_of(socket));
          // With the default, a connect at 0 ms is refused at 2000 ms. A select from 0 ms with a
          // time-out of 500 ms therefore sleeps until 500 ms, empties the sets and returns 0, as a
          // real time-out does; one of 3 s sleeps until 2000 ms and reports the failure.
          if (refused > time_out) {
            sleep_until(time_out);
            for (fd_set* set : {readable, writable, failed}) {
              if (set != nullptr) {
                FD_ZERO(set);
              }
            }
            return 0;
          }
          sleep_until(refused);
        }
        return result;
      }),
      closesocket_([this](SOCKET socket) {
        note(socket, "closesocket");
        closed_.push_back(socket);
        // The system can give a closed socket's value to a new one, which must not inherit the old
        // mode or retransmissions. They are forgotten before the real close, while the value still
        // belongs to this socket.
        non_blocking_.erase(socket);
        max_syn_retransmissions_.erase(socket);
        return decltype(closesocket_)::real(socket);
      }) {}

int SocketSpy::retransmissions_of(SOCKET socket) const {
  const auto asked = max_syn_retransmissions_.find(socket);
  return syn_retransmissions(asked == max_syn_retransmissions_.end() ? std::nullopt : std::optional(asked->second));
}

int SocketSpy::connect_as_windows(SOCKET socket, const sockaddr* address, int length) {
  const int retransmissions = retransmissions_of(socket);
  const Clock::time_point start = Clock::now();
  // Under Wine a socket whose connect was refused cannot connect again, so
  // each request but the one that connects is made by a socket of the
  // spy's own, unrecorded: the listener sees one more connection, opened
  // and closed at once.
  for (int sent = 0; retransmissions > 0 && !accepts(address, length); ++sent) {
    // Times are counted from the start and not from the last probe, so the time a probe takes does
    // not add up. With 1 retransmission, probes go out at 0 and 500 ms and the refusal comes at
    // 1000 ms. With none, the loop is skipped and the real connect answers directly.
    sleep_until(start + SYN_INTERVAL * (sent + 1));
    if (sent == retransmissions) {
      WSASetLastError(WSAECONNREFUSED);
      return SOCKET_ERROR;
    }
  }
  return decltype(connect_)::real(socket, address, length);
}

bool SocketSpy::accepts(const sockaddr* address, int length) const {
  const SOCKET probe = decltype(socket_)::real(address->sa_family, SOCK_STREAM, 0, nullptr, 0, 0);
  // A probe that cannot be made counts as a refused request, so the caller goes on to its next
  // one.
  if (probe == INVALID_SOCKET) {
    return false;
  }
  const bool connected = decltype(connect_)::real(probe, address, length) == 0;
  decltype(closesocket_)::real(probe);
  return connected;
}

std::vector<std::uint16_t> SocketSpy::connects() const {
  std::vector<std::uint16_t> ports;
  for (const Connect& call : connect_calls_) {
    ports.push_back(call.port);
  }
  return ports;
}

std::vector<std::optional<timeval>> SocketSpy::select_timeouts() const {
  std::vector<std::optional<timeval>> timeouts;
  for (const Select& call : selects_) {
    timeouts.push_back(call.timeout);
  }
  return timeouts;
}

std::vector<std::vector<std::string_view>> SocketSpy::socket_lives() const {
  std::vector<std::vector<std::string_view>> lives;
  std::map<SOCKET, std::size_t> open;
  for (const auto& [socket, call] : calls_on_) {
    if (call == "WSASocketW") {
      // Maps the handle to its newest life, so a value used again after closing starts a new
      // entry. Calls on sockets made before the spy watched find no life and are left out.
      open[socket] = lives.size();
      lives.emplace_back();
    }
    const auto life = open.find(socket);
    if (life == open.end()) {
      continue;
    }
    lives[life->second].push_back(call);
    if (call == "closesocket") {
      open.erase(life);
    }
  }
  return lives;
}

int SocketSpy::calls_of(std::string_view call) const {
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

bool SocketSpy::hits(std::string_view call) {
  // Recorded before the comparison, so the count includes the present call and failed calls too.
  // With on_call 2 and calls 2, the second and third calls fail and the fourth passes.
  calls_.push_back(call);
  const int made = calls_of(call);
  if (call != fault_.call || made < fault_.on_call || made >= fault_.on_call + fault_.calls) {
    return false;
  }
  WSASetLastError(fault_.error);
  return true;
}
