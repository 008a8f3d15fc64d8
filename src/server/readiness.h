#pragma once

#include <chrono>
#include <cstdint>

// The most connection attempts the wait makes.
inline constexpr int READY_ATTEMPTS = 60;
// The pause after each failed attempt.
inline constexpr std::chrono::milliseconds READY_INTERVAL{150};

// Waits until something accepts a TCP connection on 127.0.0.1 at `port`:
// up to READY_ATTEMPTS plain blocking connects, each failed one followed by a
// pause of READY_INTERVAL. A connection is closed at once without data. The
// outcome is not reported: a wait that gave up ends like one that succeeded.
void wait_until_ready(std::uint16_t port);
