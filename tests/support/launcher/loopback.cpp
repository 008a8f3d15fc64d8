/*
 * Gives tests the ends of a loopback TCP connection: a listener, a client, a listener that starts
 * late, and a peer whose full queue leaves further connects unanswered. Failures show as empty
 * sockets or a listener that is not listening, not as exceptions. DelayedListener may do its work
 * on a second thread and publishes the result through one atomic flag.
 */
#include "support/launcher/loopback.h"

LoopbackListener::LoopbackListener(int backlog, std::uint16_t port) {
  UniqueSocket socket = open_tcp_socket(AF_INET);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // On any failure the members are left as they were, and the local socket goes with the return.
  if (!socket || bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      listen(socket.get(), backlog) != 0) {
    return;
  }
  int length = sizeof address;
  // With port 0 the system chooses the port, and only the bound socket can tell which.
  getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  socket_ = std::move(socket);
}

UniqueSocket LoopbackListener::accept_within(int milliseconds) const {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(socket_.get(), &readable);
  // 1500 ms becomes 1 s and 500000 µs.
  timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
  // Winsock ignores the first argument. A time-out (0) and an error both give an empty socket;
  // without this wait accept could block for good.
  if (select(1, &readable, nullptr, nullptr, &timeout) != 1) {
    return {};
  }
  return UniqueSocket(accept(socket_.get(), nullptr, nullptr));
}

// The temporary listener is gone by the time the caller has the number, so the port can be bound
// again.
std::uint16_t unused_loopback_port() { return LoopbackListener().port(); }

UniqueSocket connect_loopback(std::uint16_t port) {
  UniqueSocket socket = open_tcp_socket(AF_INET);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (!socket || connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return {};
  }
  return socket;
}

SilentPeer::SilentPeer() {
  // With a backlog of 0 the queue holds one connection; the rest wait
  // unanswered. Non-blocking connects fill it without hanging here.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(listener.port());
  for (UniqueSocket& socket : queued) {
    socket = open_tcp_socket(AF_INET);
    u_long non_blocking = 1;
    ioctlsocket(socket.get(), static_cast<long>(FIONBIO), &non_blocking);
    // The result is not checked: a non-blocking connect normally reports that it is still in
    // progress.
    connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  // Gives the connects time to reach the queue before a test relies on its being full.
  Sleep(100);
}

DelayedListener::DelayedListener(std::uint16_t port, std::chrono::milliseconds delay) {
  // Without a delay the listening happens on the calling thread, so it is settled when the
  // constructor returns.
  if (delay == std::chrono::milliseconds(0)) {
    listen_on(port);
    return;
  }
  thread_ = std::thread([this, port, delay] {
    std::this_thread::sleep_for(delay);
    listen_on(port);
  });
}

DelayedListener::~DelayedListener() {
  if (thread_.joinable()) {
    // The thread uses this object's members, so destruction waits out the rest of the delay.
    thread_.join();
  }
}

void DelayedListener::listen_on(std::uint16_t port) {
  // Taken first: a connect that finds it listening began after this.
  listening_since_ = Clock::now();
  listener_ = std::make_unique<LoopbackListener>(SOMAXCONN, port);
  // The release store comes last and pairs with the acquire load in listening_since(): a reader
  // that sees true also sees the time written above. A listener that failed stores false, so no
  // time is given out.
  listening_.store(listener_->listening(), std::memory_order_release);
}

std::optional<DelayedListener::Clock::time_point> DelayedListener::listening_since() const {
  if (!listening_.load(std::memory_order_acquire)) {
    return std::nullopt;
  }
  return listening_since_;
}
