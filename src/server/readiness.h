#pragma once

#include <chrono>
#include <cstdint>

#include "launcher/sockets.h"

// The most connection attempts the wait makes.
inline constexpr int READY_ATTEMPTS = 60;
// The pause after each failed attempt.
inline constexpr std::chrono::milliseconds READY_INTERVAL{150};

// A socket of `family` for one connect of the wait: open_tcp_socket's, asked
// to send its connection request once (SIO_TCP_INITIAL_RTO), so that a port
// where nothing listens yet is refused at once. Windows otherwise sends the
// request again every 500 ms and reports the refusal after about 2 s, also
// on loopback. Empty when no socket can be made; a refused request leaves
// the socket as the system made it.
UniqueSocket open_readiness_socket(int family);

// Waits until something accepts a TCP connection on 127.0.0.1 at `port`:
// up to READY_ATTEMPTS blocking connects, each failed one followed by a
// pause of READY_INTERVAL. A connection is closed at once without data. The
// outcome is not reported: a wait that gave up ends like one that succeeded.
void wait_until_ready(std::uint16_t port);
