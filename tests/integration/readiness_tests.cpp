#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "server/readiness.h"
#include "support/loopback.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// A listener on `port` that opens after `delay` (at once for none) and
// stays until it goes.
class DelayedListener {
 public:
  DelayedListener(std::uint16_t port, milliseconds delay) {
    if (delay == milliseconds(0)) {
      listener_ = std::make_unique<LoopbackListener>(SOMAXCONN, port);
      return;
    }
    thread_ = std::thread([this, port, delay] {
      std::this_thread::sleep_for(delay);
      listener_ = std::make_unique<LoopbackListener>(SOMAXCONN, port);
    });
  }
  DelayedListener(const DelayedListener&) = delete;
  DelayedListener& operator=(const DelayedListener&) = delete;
  ~DelayedListener() {
    if (thread_.joinable()) {
      thread_.join();
    }
  }

 private:
  std::unique_ptr<LoopbackListener> listener_;
  std::thread thread_;
};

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
