#pragma once

#include <chrono>

#include "launcher/sockets.h"
#include "support/seam/import_patch.h"
#include "support/system/system_conditions.h"

// How long the system takes to report that nothing listens on a loopback
// port. Wine reports a refused connect at once; Windows retries the
// connection first and reports the refusal after about 2 seconds. Bounds
// that must hold on both allow for the longer one.
inline constexpr std::chrono::milliseconds LONGEST_LOOPBACK_REFUSAL{3000};

// The readiness wait's attempts and pause, written out here rather than
// taken from the launcher's READY_ATTEMPTS and READY_INTERVAL: a bound made
// of the launcher's own constants would move with a wrong change to them.
// `ReadinessCounts` checks the launcher's wait against these very values.
inline constexpr int EXPECTED_READY_ATTEMPTS = 60;
inline constexpr std::chrono::milliseconds EXPECTED_READY_INTERVAL{150};

// Every pause of a readiness wait in which nothing ever listens: 9 s.
inline constexpr std::chrono::milliseconds ALL_READINESS_PAUSES = EXPECTED_READY_ATTEMPTS * EXPECTED_READY_INTERVAL;

// The longest a readiness wait takes when nothing ever listens: every
// attempt refused, every pause taken.
inline constexpr std::chrono::milliseconds FULL_READINESS_WAIT =
    EXPECTED_READY_ATTEMPTS * (EXPECTED_READY_INTERVAL + LONGEST_LOOPBACK_REFUSAL);

// For a test on whose thread every loopback connect is meant to be refused,
// and whose length only the system's refusal timing would stretch: where
// that timing is slow (Windows), the test thread's connects are refused at
// once, as Wine refuses them; under Wine nothing changes.
inline Installed refusals_at_once_where_slow() {
  if (running_under_wine()) {
    return nullptr;
  }
  return install<Hook<"ws2_32.dll", "connect", decltype(connect)>>(failing_with(SOCKET_ERROR, WSAECONNREFUSED));
}
