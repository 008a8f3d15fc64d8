// The socket operations where the system refuses, or is counted: the local
// port, the readiness wait, the online probe and the shared socket
// operations, with their calls failed or recorded through the test
// program's import table.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <mstcpip.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_stop.h"
#include "launcher/probe.h"
#include "launcher/sockets.h"
#include "server/port_selection.h"
#include "server/readiness.h"
#include "support/launcher/loopback.h"
#include "support/launcher/refusal.h"
#include "support/seam/import_patch.h"
#include "support/seam/socket_spy.h"
#include "support/system/test_constants.h"

namespace {

// A fatal stop's status as the death test's exit code.
// The port the local server is given when no free one is found.
constexpr std::uint16_t EXPECTED_FALLBACK_PORT = 8730;
constexpr int FAST_FAIL_EXIT_CODE = static_cast<int>(STATUS_FAST_FAIL);

using SleepHook = Hook<"kernel32.dll", "Sleep", decltype(Sleep)>;
using ConnectHook = Hook<"ws2_32.dll", "connect", decltype(connect)>;
using GetSockNameHook = Hook<"ws2_32.dll", "getsockname", decltype(getsockname)>;
using GetAddressInfoHook = Hook<"ws2_32.dll", "getaddrinfo", decltype(getaddrinfo)>;
using FreeAddressInfoHook = Hook<"ws2_32.dll", "freeaddrinfo", decltype(freeaddrinfo)>;
using StartupHook = Hook<"ws2_32.dll", "WSAStartup", decltype(WSAStartup)>;
using SocketHook = Hook<"ws2_32.dll", "WSASocketW", decltype(WSASocketW)>;
using HandleInformationHook = Hook<"kernel32.dll", "SetHandleInformation", decltype(SetHandleInformation)>;
using CloseSocketHook = Hook<"ws2_32.dll", "closesocket", decltype(closesocket)>;

// Takes copies in order to sort them: the order of closing does not matter, but the number of
// times does. {5, 7} equals {7, 5}, while {5} differs from {5, 5}, so a socket closed twice shows
// as well as one left open.
bool same_sockets(std::vector<SOCKET> a, std::vector<SOCKET> b) {
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

// A getsockname that reports the bound address with another length or
// family than the system's.
GetSockNameHook::Behaviour reporting(int length, std::uint16_t family) {
  // The real call runs first, so the port and host in the buffer are the system's. Then the
  // family, the first two bytes of a sockaddr, and the reported length are overwritten. Both
  // values are captured by copy because the behaviour outlives this function.
  return [length, family](SOCKET socket, sockaddr* address, int* in_out_length) {
    const int result = GetSockNameHook::real(socket, address, in_out_length);
    std::memcpy(address, &family, sizeof family);
    *in_out_length = length;
    return result;
  };
}

}  // namespace

// Each row fails one call of select_local_port, in the order a listener is set up. The expected
// socket count is 0 when the creation itself fails, since the spy lists valid sockets alone, and 1
// for a failure after it.
TEST(PortSelectionFaults, EveryFailureGivesTheFallbackPortWithTheListenerClosed) {
  struct Case {
    SocketFault fault;
    // 0 means that the port is not known beforehand; the test then asks just that it is neither 0
    // nor the fallback.
    std::uint16_t port_if_fixed;
    size_t sockets;
  };
  const Case cases[] = {
      {{"WSASocketW", 1, WSAEMFILE}, EXPECTED_FALLBACK_PORT, 0},
      {{"bind", 1, WSAEADDRINUSE}, EXPECTED_FALLBACK_PORT, 1},
      {{"listen", 1, WSAENOBUFS}, EXPECTED_FALLBACK_PORT, 1},
      {{"getsockname", 1, WSAEFAULT}, EXPECTED_FALLBACK_PORT, 1},
      {{}, 0, 1},  // nothing fails: the port the system assigned
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault.call.empty() ? "no failure" : c.fault.call);
    std::uint16_t port = 0;
    std::vector<SOCKET> opened;
    std::vector<SOCKET> closed;
    {
      // The spy's hooks are in place for this block alone. Its lists are copied out before it
      // ends, because opened() and closed() return references into the spy.
      const SocketSpy spy(c.fault);
      port = select_local_port();
      opened = spy.opened();
      closed = spy.closed();
    }
    if (c.port_if_fixed != 0) {
      EXPECT_EQ(port, c.port_if_fixed);
    } else {
      EXPECT_NE(port, EXPECTED_FALLBACK_PORT);
      EXPECT_NE(port, 0);
    }
    EXPECT_EQ(opened.size(), c.sockets);
    EXPECT_TRUE(same_sockets(opened, closed)) << "every socket made is closed again";
  }
}

TEST(PortSelectionFaults, AnAddressOfAnotherFamilyGivesTheFallbackPort) {
  // 128 bytes is more than the 16 of an IPv4 address or the 28 of an IPv6 one, so the length
  // cannot be what rejects this address; the family is.
  const GetSockNameHook other_family(reporting(128, AF_UNIX));
  EXPECT_EQ(select_local_port(), EXPECTED_FALLBACK_PORT);
}

// The whole fatal report, on the thread marked as the main one.
TEST(PortSelectionFaultsDeathTest, AnAddressShorterThanItsFamilysFormIsAFatalStop) {
  EXPECT_EXIT(
      {
        mark_main_thread();
        const GetSockNameHook short_address(reporting(8, AF_INET));
        select_local_port();
      },
      testing::ExitedWithCode(FAST_FAIL_EXIT_CODE),
      "^\nthread 'main' \\(\\d+\\) panicked at src/server/port_selection\\.cpp:\\d+:\\d+:\n"
      "assertion failed: the local address is 8 bytes, expected at least 16 for address family 2\n"
      "note: ");
}

TEST(ReadinessCounts, ExactlyTheAttemptsAndPausesTheServerCalledFor) {
  struct Case {
    const char* what;
    bool listening;
    int refused_first;  // connects refused before the system's answer counts
    int connects;
    int pauses;
  };
  // The expected count, not READY_ATTEMPTS: a changed count must show.
  const Case cases[] = {
      {"nothing listens", false, 0, EXPECTED_READY_ATTEMPTS, EXPECTED_READY_ATTEMPTS},
      {"listening from the start", true, 0, 1, 0},
      {"accepting from the 11th attempt on", true, 10, 11, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LoopbackListener listener;
    ASSERT_TRUE(listener.listening());
    const std::uint16_t port = c.listening ? listener.port() : unused_loopback_port();
    std::vector<std::uint16_t> connects;
    std::vector<DWORD> pauses;
    std::chrono::steady_clock::duration waited{};
    {
      const ConnectHook connect_calls([&](SOCKET socket, const sockaddr* address, int length) {
        connects.push_back(ntohs(reinterpret_cast<const sockaddr_in*>(address)->sin_port));
        // Where the system is slow to refuse (Windows), a port nothing
        // listens on refuses at once, as under Wine.
        const bool slow_refusal = !c.listening && !running_under_wine();
        if (static_cast<int>(connects.size()) <= c.refused_first || slow_refusal) {
          WSASetLastError(WSAECONNREFUSED);
          return SOCKET_ERROR;
        }
        return ConnectHook::real(socket, address, length);
      });
      const SleepHook sleep_calls([&](DWORD milliseconds) {
        pauses.push_back(milliseconds);
        SleepHook::real(milliseconds);
      });
      const auto start = std::chrono::steady_clock::now();
      wait_until_ready(port);
      waited = std::chrono::steady_clock::now() - start;
    }
    EXPECT_EQ(static_cast<int>(connects.size()), c.connects);
    EXPECT_TRUE(std::all_of(connects.begin(), connects.end(), [&](std::uint16_t p) { return p == port; }));
    EXPECT_EQ(static_cast<int>(pauses.size()), c.pauses);
    // The expected pause, not READY_INTERVAL: a longer or shorter pause must
    // show.
    EXPECT_TRUE(std::all_of(pauses.begin(), pauses.end(), [](DWORD pause) {
      return pause == EXPECTED_READY_INTERVAL.count();
    })) << "every pause is 150 ms";
    if (!c.listening) {
      // The full wait: all pauses, the last one included (1 % of slack for
      // the clocks), and every refusal as quick as the system's.
      EXPECT_GE(waited, ALL_READINESS_PAUSES * 99 / 100);
      EXPECT_LT(waited, FULL_READINESS_WAIT);
    }
  }
}

namespace {

// 127.0.0.1 and 127.0.0.2, in host byte order.
constexpr ULONG LOOPBACK_1 = INADDR_LOOPBACK;
// Adding one changes the last octet because the value is in host order: 0x7F000001 becomes
// 0x7F000002.
constexpr ULONG LOOPBACK_2 = INADDR_LOOPBACK + 1;

// A name that resolves to two loopback addresses, in this order, as
// getaddrinfo gives them without a service: port 0, which the caller sets.
class TwoAddresses {
 public:
  // The entries point into this object's own arrays, so it must stay in place while the chain is
  // in use; a copy would still point at the original. The second entry's ai_next stays null from
  // the initialisation and ends the chain.
  TwoAddresses(ULONG first, ULONG second) {
    const ULONG hosts[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
      addresses_[i].sin_family = AF_INET;
      addresses_[i].sin_addr.s_addr = htonl(hosts[i]);
      entries_[i].ai_family = AF_INET;
      entries_[i].ai_socktype = SOCK_STREAM;
      entries_[i].ai_addrlen = sizeof(sockaddr_in);
      entries_[i].ai_addr = reinterpret_cast<sockaddr*>(&addresses_[i]);
    }
    entries_[0].ai_next = &entries_[1];
  }

  addrinfo* chain() { return &entries_[0]; }

 private:
  sockaddr_in addresses_[2]{};
  addrinfo entries_[2]{};
};

}  // namespace

TEST(ProbeFaults, OnlyTheFirstOfSeveralAddressesIsTried) {
  // Listening on 127.0.0.1 only: the same port of 127.0.0.2 refuses.
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  struct Case {
    const char* what;
    ULONG first;
    ULONG second;
    bool answer;
  };
  const Case cases[] = {
      {"only the second accepts", LOOPBACK_2, LOOPBACK_1, false},
      {"the first accepts", LOOPBACK_1, LOOPBACK_2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoAddresses two(c.first, c.second);
    addrinfo* released = nullptr;
    bool answer = false;
    std::vector<ULONG> connects;
    {
      const GetAddressInfoHook resolve([&](PCSTR node, PCSTR service, const ADDRINFOA* hints, PADDRINFOA* result) {
        EXPECT_STREQ(node, "two.addresses.test");
        EXPECT_EQ(service, nullptr);
        EXPECT_EQ(hints->ai_socktype, SOCK_STREAM);
        // Every other field of the hints is zero.
        EXPECT_EQ(hints->ai_flags | hints->ai_family | hints->ai_protocol, 0);
        EXPECT_EQ(hints->ai_addrlen, 0u);
        EXPECT_TRUE(hints->ai_canonname == nullptr && hints->ai_addr == nullptr && hints->ai_next == nullptr);
        *result = two.chain();
        return 0;
      });
      const FreeAddressInfoHook release([&](PADDRINFOA chain) { released = chain; });
      const ConnectHook connect_calls([&](SOCKET socket, const sockaddr* address, int length) {
        connects.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr));
        return ConnectHook::real(socket, address, length);
      });
      answer = probe_online("two.addresses.test", listener.port());
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(connects, std::vector<ULONG>{c.first}) << "one connect, to the first address";
    EXPECT_EQ(released, two.chain()) << "the resolved chain is released";
  }
}

TEST(ProbeFaults, AFailingModeSwitchOrWaitMeansNoWithTheSocketClosed) {
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  struct Case {
    SocketFault fault;
    size_t connects;  // to the listener's port
  };
  const Case cases[] = {
      {{"ioctlsocket", 1, WSAENETDOWN}, 0},  // to non-blocking: no connect is tried
      {{"ioctlsocket", 2, WSAENETDOWN}, 1},  // back to blocking, with the connection under way
      {{"select", 1, WSAEINVAL}, 1},
  };
  for (const Case& c : cases) {
    const SocketFault& fault = c.fault;
    SCOPED_TRACE(std::string(fault.call) + " call " + std::to_string(fault.on_call));
    bool answer = true;
    std::vector<SOCKET> opened;
    std::vector<SOCKET> closed;
    std::vector<std::uint16_t> connects;
    int failing_calls = 0;
    {
      const SocketSpy spy(fault);
      answer = probe_online("127.0.0.1", listener.port());
      opened = spy.opened();
      closed = spy.closed();
      connects = spy.connects();
      failing_calls = spy.calls_of(fault.call);
    }
    EXPECT_FALSE(answer);
    EXPECT_GE(failing_calls, fault.on_call) << "the failing call was reached";
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(connects, std::vector<std::uint16_t>(c.connects, listener.port()));
    EXPECT_TRUE(same_sockets(opened, closed)) << "the socket is closed";
  }
  // The control: the same listener answers when nothing fails.
  EXPECT_TRUE(probe_online("127.0.0.1", listener.port()));
}

TEST(SocketLibraryDeathTest, AFailingStartIsAFatalStopWithItsMessage) {
  EXPECT_EXIT(
      {
        // Refused as a system that is not ready, when asked for version 2.2;
        // another version is refused as one the system does not offer.
        const StartupHook refused(
            [](WORD version, LPWSADATA) { return version == MAKEWORD(2, 2) ? WSASYSNOTREADY : WSAVERNOTSUPPORTED; });
        static_cast<void>(open_tcp_socket(AF_INET));
      },
      testing::ExitedWithCode(FAST_FAIL_EXIT_CODE), "assertion failed: WSAStartup.2\\.2. returned 10091, expected 0");
}

TEST(OpenTcpSocketFaults, FallsBackWithoutTheNoInheritFlagOnlyForItsTwoErrors) {
  struct Case {
    const char* what;
    int first_error;
    bool second_fails;
    bool inherit_flag_fails;
    std::vector<DWORD> flags;  // of each WSASocketW call
    bool inherit_flag_cleared;
    bool made;
  };
  constexpr DWORD BOTH = WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT;
  constexpr DWORD OVERLAPPED_ONLY = WSA_FLAG_OVERLAPPED;
  const Case cases[] = {
      {"WSAEPROTOTYPE", WSAEPROTOTYPE, false, false, {BOTH, OVERLAPPED_ONLY}, true, true},
      {"WSAEINVAL", WSAEINVAL, false, false, {BOTH, OVERLAPPED_ONLY}, true, true},
      {"another error", WSAEAFNOSUPPORT, false, false, {BOTH}, false, false},
      {"the fallback's socket fails", WSAEPROTOTYPE, true, false, {BOTH, OVERLAPPED_ONLY}, false, false},
      {"the inherit flag cannot be cleared", WSAEINVAL, false, true, {BOTH, OVERLAPPED_ONLY}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DWORD> flags;
    std::vector<SOCKET> made;
    std::vector<SOCKET> closed;
    std::vector<std::pair<DWORD, DWORD>> inherit_changes;
    UniqueSocket socket;
    {
      const SocketHook sockets(
          [&](int family, int type, int protocol, LPWSAPROTOCOL_INFOW info, GROUP group, DWORD given_flags) {
            flags.push_back(given_flags);
            if (flags.size() == 1 || c.second_fails) {
              WSASetLastError(flags.size() == 1 ? c.first_error : WSAEMFILE);
              return INVALID_SOCKET;
            }
            const SOCKET result = SocketHook::real(family, type, protocol, info, group, given_flags);
            made.push_back(result);
            return result;
          });
      const HandleInformationHook inherit([&](HANDLE handle, DWORD mask, DWORD value) {
        inherit_changes.emplace_back(mask, value);
        if (c.inherit_flag_fails) {
          SetLastError(ERROR_ACCESS_DENIED);
          return FALSE;
        }
        return HandleInformationHook::real(handle, mask, value);
      });
      const CloseSocketHook close([&](SOCKET closing) {
        closed.push_back(closing);
        return CloseSocketHook::real(closing);
      });
      socket = open_tcp_socket(AF_INET);
    }
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(socket.valid(), c.made);
    if (c.inherit_flag_cleared) {
      EXPECT_EQ(inherit_changes, (std::vector<std::pair<DWORD, DWORD>>{{HANDLE_FLAG_INHERIT, 0}}));
    } else {
      EXPECT_TRUE(inherit_changes.empty());
    }
    if (socket) {
      DWORD handle_flags = 0;
      ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(socket.get()), &handle_flags));
      EXPECT_EQ(handle_flags & HANDLE_FLAG_INHERIT, 0u) << "no child can inherit it";
    } else {
      EXPECT_EQ(made, closed) << "a socket made on the way is closed";
    }
  }
}

namespace {

using std::chrono::milliseconds;

// The request the wait makes of each socket before its connect: the
// system's round-trip time, and no retransmission of the connection request
// (TCP_INITIAL_RTO_UNSPECIFIED_RTT, TCP_INITIAL_RTO_NO_SYN_RETRANSMISSIONS).
constexpr USHORT UNSPECIFIED_RTT = 0xFFFF;
constexpr UCHAR NO_SYN_RETRANSMISSIONS = 0xFE;

const std::vector<std::string_view> READINESS_SOCKET_LIFE = {"WSASocketW", "WSAIoctl", "connect", "closesocket"};

milliseconds since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace

TEST(ReadinessSockets, EachConnectFollowsARequestForNoRetransmissionsOnItsSocketAndTheProbesDoesNot) {
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  std::vector<std::vector<std::string_view>> lives;
  std::vector<SocketSpy::InitialRto> requests;
  std::vector<SOCKET> opened;
  {
    // The first two attempts refused, the third connected; then the probe.
    const SocketSpy spy({"connect", 1, WSAECONNREFUSED, 2});
    wait_until_ready(listener.port());
    static_cast<void>(probe_online("127.0.0.1", listener.port()));
    lives = spy.socket_lives();
    requests = spy.initial_rto_requests();
    opened = spy.opened();
  }
  ASSERT_EQ(lives.size(), 4u) << "three attempts' sockets and the probe's";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(lives[i], READINESS_SOCKET_LIFE) << "attempt " << i + 1;
  }
  EXPECT_EQ(std::count(lives[3].begin(), lives[3].end(), "WSAIoctl"), 0) << "the probe keeps the retransmissions";
  EXPECT_EQ(std::count(lives[3].begin(), lives[3].end(), "connect"), 1);
  ASSERT_EQ(requests.size(), 3u);
  for (std::size_t i = 0; i < requests.size(); ++i) {
    EXPECT_EQ(requests[i].socket, opened[i]);
    EXPECT_EQ(requests[i].rtt, UNSPECIFIED_RTT);
    EXPECT_EQ(requests[i].max_syn_retransmissions, NO_SYN_RETRANSMISSIONS);
  }
}

TEST(ReadinessSockets, ARefusedRequestIsAskedOnceMoreWithOneRetransmissionAndOtherwiseDropped) {
  struct Case {
    const char* what;
    SocketFault fault;
    std::vector<UCHAR> asked;
  };
  // Windows' timing takes every request the fault leaves through.
  const Case cases[] = {
      {"WSAEOPNOTSUPP, as Wine answers", {"WSAIoctl", 1, WSAEOPNOTSUPP}, {NO_SYN_RETRANSMISSIONS}},
      {"WSAEINVAL, then one taken", {"WSAIoctl", 1, WSAEINVAL}, {NO_SYN_RETRANSMISSIONS, 1}},
      {"WSAEINVAL twice", {"WSAIoctl", 1, WSAEINVAL, 2}, {NO_SYN_RETRANSMISSIONS, 1}},
      {"WSAENOTSOCK", {"WSAIoctl", 1, WSAENOTSOCK}, {NO_SYN_RETRANSMISSIONS}},
  };
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<UCHAR> asked;
    std::vector<std::vector<std::string_view>> lives;
    std::vector<SocketSpy::Connect> connects;
    int pauses = 0;
    {
      const SocketSpy spy(c.fault, RefusalTiming::windows);
      const SleepHook sleep_calls([&](DWORD milliseconds) {
        ++pauses;
        SleepHook::real(milliseconds);
      });
      wait_until_ready(listener.port());
      for (const SocketSpy::InitialRto& request : spy.initial_rto_requests()) {
        EXPECT_EQ(request.rtt, UNSPECIFIED_RTT);
        asked.push_back(request.max_syn_retransmissions);
      }
      lives = spy.socket_lives();
      connects = spy.connect_calls();
    }
    EXPECT_EQ(asked, c.asked);
    std::vector<std::string_view> life = {"WSASocketW"};
    life.insert(life.end(), c.asked.size(), "WSAIoctl");
    life.insert(life.end(), {"connect", "closesocket"});
    EXPECT_EQ(lives, std::vector<std::vector<std::string_view>>{life});
    ASSERT_EQ(connects.size(), 1u) << "the connect is made all the same";
    EXPECT_EQ(connects[0].error, 0);
    EXPECT_EQ(pauses, 0);
    static_cast<void>(listener.accept_within(1000));
  }
}

// Windows' timing at the socket seam, with the product as built: the wait
// keeps to its grid of attempts and pauses as it does under Wine.
TEST(ReadinessUnderWindowsTiming, AMissingServerEndsTheWaitInAboutNineSecondsAndALateOneIsReachedAtTheNextAttempt) {
  struct Case {
    const char* what;
    std::optional<milliseconds> listen_after;
  };
  const Case cases[] = {
      {"nothing listens", std::nullopt},
      {"listening 300 ms after the wait begins", milliseconds(300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint16_t port = unused_loopback_port();
    std::vector<SocketSpy::Connect> connects;
    std::optional<std::chrono::steady_clock::time_point> listening_since;
    milliseconds waited{};
    {
      const SocketSpy spy({}, RefusalTiming::windows);
      const auto start = std::chrono::steady_clock::now();
      const std::optional<DelayedListener> listener =
          c.listen_after ? std::make_optional<DelayedListener>(port, *c.listen_after) : std::nullopt;
      wait_until_ready(port);
      waited = since(start);
      connects = spy.connect_calls();
      listening_since = listener ? listener->listening_since() : std::nullopt;
    }
    ASSERT_FALSE(connects.empty());
    if (!c.listen_after) {
      // 60 attempts and 60 pauses of 150 ms: 9 s, where 60 refusals of 2 s
      // each would make it 129 s.
      EXPECT_EQ(connects.size(), 60u);
      EXPECT_GE(waited, milliseconds(9000 * 99 / 100));
      EXPECT_LT(waited, milliseconds(20000));
      continue;
    }
    ASSERT_TRUE(listening_since);
    EXPECT_EQ(connects.back().error, 0) << "the last attempt connects";
    EXPECT_GE(connects.back().start, *listening_since) << "by an attempt made after the server listened";
    EXPECT_GE(connects.size(), 2u);
    EXPECT_LT(waited, milliseconds(300 + 150 + 1000));
  }
}

// The model itself, against the system's timing on Windows: a refused
// loopback connect takes as long as the socket's retransmissions.
TEST(ReadinessUnderWindowsTiming, ARefusalTakesAsLongAsTheRetransmissionsTheSocketAskedFor) {
  struct Case {
    const char* what;
    std::optional<UCHAR> asked;
    std::optional<milliseconds> listen_after;
    milliseconds at_least;
    milliseconds below;
    int error;
  };
  const Case cases[] = {
      {"none asked: about 2 s", std::nullopt, std::nullopt, milliseconds(1900), milliseconds(2800), WSAECONNREFUSED},
      {"one: about 1 s", UCHAR{1}, std::nullopt, milliseconds(950), milliseconds(1800), WSAECONNREFUSED},
      {"none at all: at once", NO_SYN_RETRANSMISSIONS, std::nullopt, milliseconds(0), milliseconds(400),
       WSAECONNREFUSED},
      {"a listener after 700 ms: reached at the resend of 1 s", std::nullopt, milliseconds(700), milliseconds(950),
       milliseconds(1800), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint16_t port = unused_loopback_port();
    std::vector<SocketSpy::Connect> connects;
    {
      const SocketSpy spy({}, RefusalTiming::windows);
      const UniqueSocket socket = open_tcp_socket(AF_INET);
      ASSERT_TRUE(socket);
      if (c.asked) {
        TCP_INITIAL_RTO_PARAMETERS parameters{UNSPECIFIED_RTT, *c.asked};
        DWORD returned = 0;
        ASSERT_EQ(WSAIoctl(socket.get(), SIO_TCP_INITIAL_RTO, &parameters, sizeof parameters, nullptr, 0, &returned,
                           nullptr, nullptr),
                  0);
      }
      const std::optional<DelayedListener> listener =
          c.listen_after ? std::make_optional<DelayedListener>(port, *c.listen_after) : std::nullopt;
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(port);
      static_cast<void>(connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address));
      connects = spy.connect_calls();
    }
    ASSERT_EQ(connects.size(), 1u);
    const auto took = std::chrono::duration_cast<milliseconds>(connects[0].end - connects[0].start);
    EXPECT_EQ(connects[0].error, c.error);
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.below);
  }
}

// The probe waits for its connection at select, for two seconds and no
// microseconds (the time-out as the system receives it), with its socket in
// the write set, where a connection shows, and in the exception set, where
// a refusal shows.
TEST(ProbeFaults, WaitsForTheConnectionAtSelectForTwoSecondsInTheWriteAndExceptionSets) {
  const SilentPeer silent;
  ASSERT_TRUE(silent.listener.listening());
  std::vector<SocketSpy::Select> selects;
  std::vector<std::uint16_t> connects;
  std::vector<SOCKET> opened;
  {
    const SocketSpy spy;
    static_cast<void>(probe_online("127.0.0.1", silent.listener.port()));
    selects = spy.selects();
    connects = spy.connects();
    opened = spy.opened();
  }
  EXPECT_EQ(connects, std::vector<std::uint16_t>{silent.listener.port()});
  ASSERT_EQ(selects.size(), 1u) << "one wait";
  ASSERT_EQ(opened.size(), 1u);
  const SocketSpy::Select& wait = selects.front();
  ASSERT_TRUE(wait.timeout);
  EXPECT_EQ(wait.timeout->tv_sec, 2);
  EXPECT_EQ(wait.timeout->tv_usec, 0);
  EXPECT_FALSE(wait.readable) << "no read set";
  EXPECT_EQ(wait.writable, std::optional(opened));
  EXPECT_EQ(wait.failed, std::optional(opened));
}

// Windows reports a refused connect only after resending the request for
// about 2 s, so a probe of a port that answers with a reset runs to its
// time-out there; Wine's refusal would end it at once.
TEST(ProbeFaults, ARefusedProbeRunsToItsTimeOutUnderWindowsTiming) {
  const std::uint16_t port = unused_loopback_port();
  bool answer = true;
  int rto_requests = 0;
  const auto start = std::chrono::steady_clock::now();
  {
    const SocketSpy spy({}, RefusalTiming::windows);
    answer = probe_online("127.0.0.1", port);
    rto_requests = spy.calls_of("WSAIoctl");
  }
  const milliseconds took = since(start);
  EXPECT_FALSE(answer);
  EXPECT_EQ(rto_requests, 0);
  EXPECT_GE(took, milliseconds(1900));
  EXPECT_LT(took, milliseconds(3000));
}

namespace {

using BindHook = Hook<"ws2_32.dll", "bind", decltype(bind)>;
using ListenHook = Hook<"ws2_32.dll", "listen", decltype(listen)>;
using SelectHook = Hook<"ws2_32.dll", "select", decltype(select)>;
using GetSockOptHook = Hook<"ws2_32.dll", "getsockopt", decltype(getsockopt)>;

// An IPv4 socket address as the system was given it: its length, family,
// host (in host byte order) and port.
std::string described_address(const sockaddr* address, int length) {
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
  return std::to_string(length) + " bytes, family " + std::to_string(ipv4->sin_family) + ", host " +
         std::to_string(ntohl(ipv4->sin_addr.s_addr)) + ", port " + std::to_string(ntohs(ipv4->sin_port));
}

std::string loopback_address(std::uint16_t port) {
  return "16 bytes, family 2, host " + std::to_string(INADDR_LOOPBACK) + ", port " + std::to_string(port);
}

}  // namespace

// Every socket is a TCP stream of the address's family, with no protocol
// of its own, no protocol information and no group.
TEST(OpenTcpSocket, AsksForAStreamOfTheFamilyAndNothingElse) {
  for (const int family : {AF_INET, AF_INET6}) {
    SCOPED_TRACE(family);
    std::vector<std::string> asked;
    {
      const SocketHook sockets(
          [&](int given_family, int type, int protocol, LPWSAPROTOCOL_INFOW info, GROUP group, DWORD flags) {
            asked.push_back("family " + std::to_string(given_family) + ", type " + std::to_string(type) +
                            ", protocol " + std::to_string(protocol) +
                            (info != nullptr ? ", protocol information" : "") + ", group " + std::to_string(group));
            return SocketHook::real(given_family, type, protocol, info, group, flags);
          });
      static_cast<void>(open_tcp_socket(family));
    }
    EXPECT_EQ(asked, std::vector<std::string>{"family " + std::to_string(family) + ", type " +
                                              std::to_string(SOCK_STREAM) + ", protocol 0, group 0"});
  }
}

// The local port: bound on 127.0.0.1 port 0 in the 16-byte form, a backlog
// of 128, and the local address read into a zero-filled buffer of 128 bytes
// with the length set to 128.
TEST(PortSelection, GivesTheSystemTheAddressTheBacklogAndTheBufferItsFormsFix) {
  std::vector<std::string> bound;
  std::vector<int> backlogs;
  std::vector<int> lengths_given;
  std::vector<bool> buffers_zero;
  {
    const BindHook binds([&](SOCKET socket, const sockaddr* address, int length) {
      bound.push_back(described_address(address, length));
      return BindHook::real(socket, address, length);
    });
    const ListenHook listens([&](SOCKET socket, int backlog) {
      backlogs.push_back(backlog);
      return ListenHook::real(socket, backlog);
    });
    const GetSockNameHook names([&](SOCKET socket, sockaddr* address, int* length) {
      lengths_given.push_back(*length);
      const auto* bytes = reinterpret_cast<const unsigned char*>(address);
      buffers_zero.push_back(std::all_of(bytes, bytes + *length, [](unsigned char byte) { return byte == 0; }));
      return GetSockNameHook::real(socket, address, length);
    });
    static_cast<void>(select_local_port());
  }
  EXPECT_EQ(bound, std::vector<std::string>{loopback_address(0)});
  EXPECT_EQ(backlogs, std::vector<int>{128});
  EXPECT_EQ(lengths_given, std::vector<int>{128});
  EXPECT_EQ(buffers_zero, std::vector<bool>{true});
}

// The readiness wait and the probe connect in the 16-byte IPv4 form of
// 127.0.0.1 and the port.
TEST(LoopbackConnects, GiveTheSystemTheAddressInItsIpv4Form) {
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  std::vector<std::string> connected;
  {
    const ConnectHook connects([&](SOCKET socket, const sockaddr* address, int length) {
      connected.push_back(described_address(address, length));
      return ConnectHook::real(socket, address, length);
    });
    wait_until_ready(listener.port());
    static_cast<void>(probe_online("127.0.0.1", listener.port()));
  }
  EXPECT_EQ(connected, std::vector<std::string>(2, loopback_address(listener.port())));
}

// A socket that select reports in the exception set alone is judged by its
// pending error, read as a 4-byte integer of SOL_SOCKET's SO_ERROR.
TEST(ProbeFaults, ReadsThePendingErrorOfASocketInTheExceptionSetAsSoError) {
  const SilentPeer silent;
  ASSERT_TRUE(silent.listener.listening());
  struct Case {
    const char* what;
    int pending_error;
    bool answer;
  };
  const Case cases[] = {{"no pending error", 0, true}, {"refused", WSAECONNREFUSED, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> asked;
    bool answer = !c.answer;
    {
      // The connection is reported failed at once, whatever the peer does.
      const SelectHook waits([](int, fd_set* readable, fd_set* writable, fd_set* failed, timeval*) {
        if (readable != nullptr) {
          FD_ZERO(readable);
        }
        if (writable != nullptr) {
          FD_ZERO(writable);
        }
        return failed != nullptr && failed->fd_count == 1 ? 1 : 0;
      });
      const GetSockOptHook options([&](SOCKET, int level, int name, char* value, int* length) {
        asked.push_back("level " + std::to_string(level) + ", option " + std::to_string(name) + ", " +
                        std::to_string(*length) + " bytes");
        std::memcpy(value, &c.pending_error, sizeof c.pending_error);
        *length = sizeof c.pending_error;
        return 0;
      });
      answer = probe_online("127.0.0.1", silent.listener.port());
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(asked, std::vector<std::string>{"level " + std::to_string(SOL_SOCKET) + ", option " +
                                              std::to_string(SO_ERROR) + ", 4 bytes"});
  }
}
