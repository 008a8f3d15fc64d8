#include <gtest/gtest.h>

#include <chrono>

#include "launcher/probe.h"
#include "support/launcher/loopback.h"
#include "support/seam/import_patch.h"
#include "support/system/system_conditions.h"

namespace {

using Clock = std::chrono::steady_clock;
using ConnectHook = Hook<"ws2_32.dll", "connect", decltype(connect)>;
using SelectHook = Hook<"ws2_32.dll", "select", decltype(select)>;

struct Timed {
  bool answer;
  double seconds;
};

Timed timed_probe(std::string_view host, std::uint16_t port) {
  const auto start = Clock::now();
  const bool answer = probe_online(host, port);
  return {answer, std::chrono::duration<double>(Clock::now() - start).count()};
}

}  // namespace

TEST(ProbeOnline, AListenerAnswersAndSeesAConnectionClosedWithoutData) {
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  for (const std::string_view host : {"127.0.0.1", "localhost"}) {
    EXPECT_TRUE(probe_online(host, listener.port())) << host;
    const UniqueSocket peer = listener.accept_within(2000);
    ASSERT_TRUE(peer.valid()) << host;
    char byte = 0;
    EXPECT_EQ(recv(peer.get(), &byte, 1, 0), 0) << "the probe sends nothing and closes";
  }
}

TEST(ProbeOnline, NoAtOnceForARefusalOrAnUnresolvableName) {
  // Too long a label for DNS: refused before any query leaves the machine.
  const std::string unresolvable = std::string(64, 'a') + ".invalid";
  const Timed refused = timed_probe("127.0.0.1", unused_loopback_port());
  const Timed unresolved = timed_probe(unresolvable, 443);
  EXPECT_FALSE(refused.answer);
  EXPECT_FALSE(unresolved.answer);
  EXPECT_LT(unresolved.seconds, 1.0) << "a failed resolution must not wait for the time-out";
  // How soon the refusal itself arrives is the system's: at once under Wine,
  // after about 2 s on Windows, which retries the connection first. Once it
  // arrives, the probe ends: it never waits longer than for the time-out.
  EXPECT_LT(refused.seconds, PROBE_TIMEOUT_SECONDS + 1.0);
  if (running_under_wine()) {
    // Wine reports the refusal at once, in the wait's exception set: a wait
    // without that set would last its whole time-out.
    EXPECT_LT(refused.seconds, 0.5);
  }
}

TEST(ProbeOnline, ARefusalReportedByTheConnectItselfEndsTheProbeWithoutAWait) {
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  int waits = 0;
  bool answer = true;
  {
    // The refusal as Wine reports it, whatever the system: from connect.
    const ConnectHook refused(failing_with(SOCKET_ERROR, WSAECONNREFUSED));
    const SelectHook wait([&](int count, fd_set* readable, fd_set* writable, fd_set* failed, auto* timeout) {
      ++waits;
      return SelectHook::real(count, readable, writable, failed, timeout);
    });
    answer = probe_online("127.0.0.1", listener.port());
  }
  EXPECT_FALSE(answer);
  EXPECT_EQ(waits, 0);
}

TEST(ProbeOnline, NoAfterTheTimeOutWhenThePeerNeverAnswers) {
  if (!running_under_wine()) {
    GTEST_SKIP() << "only Linux (under Wine) leaves a connect to a full queue unanswered; Windows resets it";
  }
  const SilentPeer silent;
  ASSERT_TRUE(silent.listener.listening());
  const Timed probe = timed_probe("127.0.0.1", silent.listener.port());
  EXPECT_FALSE(probe.answer);
  EXPECT_GT(probe.seconds, 1.5);
  EXPECT_LT(probe.seconds, 6.0);
}
