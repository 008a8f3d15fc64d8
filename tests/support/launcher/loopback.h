#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>

#include "launcher/sockets.h"

// A TCP listener on 127.0.0.1 at a port the system chooses (or a given one).
class LoopbackListener {
 public:
  explicit LoopbackListener(int backlog = SOMAXCONN, std::uint16_t port = 0);

  [[nodiscard]] bool listening() const { return socket_.valid(); }
  [[nodiscard]] std::uint16_t port() const { return port_; }
  [[nodiscard]] SOCKET get() const { return socket_.get(); }

  // Accepts one pending connection; empty when none arrives in time.
  [[nodiscard]] UniqueSocket accept_within(int milliseconds) const;

 private:
  UniqueSocket socket_;
  std::uint16_t port_ = 0;
};

// A loopback port on which nothing listens (taken and released at once).
std::uint16_t unused_loopback_port();

// A blocking loopback connection to the port; empty when refused.
UniqueSocket connect_loopback(std::uint16_t port);

// A listener whose queue of pending connections is full, so that further
// connection requests go unanswered (the peer stays silent).
struct SilentPeer {
  SilentPeer();
  LoopbackListener listener{0};
  UniqueSocket queued[4];
};

// A listener on `port` that starts listening after `delay` (at once for
// none), on a thread of its own, and stays until the value goes.
class DelayedListener {
 public:
  using Clock = std::chrono::steady_clock;

  DelayedListener(std::uint16_t port, std::chrono::milliseconds delay);
  DelayedListener(const DelayedListener&) = delete;
  DelayedListener& operator=(const DelayedListener&) = delete;
  ~DelayedListener();

  // The time just before it started listening; none before that, or when
  // it could not.
  [[nodiscard]] std::optional<Clock::time_point> listening_since() const;

 private:
  void listen_on(std::uint16_t port);

  std::unique_ptr<LoopbackListener> listener_;
  std::atomic<bool> listening_{false};
  Clock::time_point listening_since_{};
  std::thread thread_;
};
