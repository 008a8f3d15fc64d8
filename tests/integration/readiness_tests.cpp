#include <gtest/gtest.h>

#include <chrono>

#include "server/readiness.h"
#include "support/launcher/loopback.h"
#include "support/system/system_conditions.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The wait's figures, written out rather than taken from the launcher: 60
// attempts, with a pause of 150 ms after each failed one.
constexpr int ATTEMPTS = 60;
constexpr milliseconds PAUSE{150};

milliseconds timed_wait(std::uint16_t port) {
  const auto start = Clock::now();
  wait_until_ready(port);
  return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

}  // namespace

TEST(WaitUntilReady, PausesOnlyAfterFailedAttempts) {
  struct Case {
    const char* what;
    milliseconds listen_after;
    milliseconds at_least;
    milliseconds below;
  };
  // A pause lasts at least 150 ms, so a wait under one pause had none; a
  // server that listens after 1.4 s is found after 10 pauses (1.5 s).
  const Case cases[] = {
      {"listening from the start", milliseconds(0), milliseconds(0), PAUSE},
      {"listening after 1.4 s", milliseconds(1400), milliseconds(1400), milliseconds(4000)},
  };
  for (const Case& c : cases) {
    const std::uint16_t port = unused_loopback_port();
    const DelayedListener listener(port, c.listen_after);
    const milliseconds waited = timed_wait(port);
    EXPECT_GE(waited, c.at_least) << c.what;
    EXPECT_LT(waited, c.below) << c.what;
  }
}

TEST(WaitUntilReady, ClosesTheConnectionWithoutSendingAnything) {
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  wait_until_ready(listener.port());
  const UniqueSocket peer = listener.accept_within(2000);
  ASSERT_TRUE(peer.valid());
  char byte = 0;
  EXPECT_EQ(recv(peer.get(), &byte, 1, 0), 0);
}

// True on Windows only: there a plain socket's refused connect is reported
// after the connection request has been sent again for about 2 s, and the
// wait's sockets ask for no such resending. A runner whose defaults differ
// shows in the plain socket's row.
TEST(WindowsLoopbackRefusal, AReadinessSocketIsRefusedAtOnceAndAPlainOneAfterTheResends) {
  if (running_under_wine()) {
    GTEST_SKIP() << "Wine refuses every loopback connect at once; only Windows resends the request first";
  }
  struct Case {
    const char* what;
    UniqueSocket (*open)(int family);
    milliseconds at_least;
    milliseconds below;
  };
  const Case cases[] = {
      {"a readiness socket", open_readiness_socket, milliseconds(0), milliseconds(250)},
      {"a plain socket", open_tcp_socket, milliseconds(1000), milliseconds(10000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const UniqueSocket socket = c.open(AF_INET);
    ASSERT_TRUE(socket);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(unused_loopback_port());
    const auto start = Clock::now();
    const int result = connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = WSAGetLastError();
    const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(error, WSAECONNREFUSED);
    EXPECT_GE(took, c.at_least);
    EXPECT_LT(took, c.below);
  }
}
