#pragma once

#include <chrono>

#include "launcher/sockets.h"
#include "server/readiness.h"
#include "support/import_patch.h"
#include "support/system_conditions.h"

// How long the system takes to report that nothing listens on a loopback
// port. Wine reports a refused connect at once; Windows retries the
// connection first and reports the refusal after about 2 seconds. Bounds
// that must hold on both allow for the longer one.
inline constexpr std::chrono::milliseconds LONGEST_LOOPBACK_REFUSAL{3000};

// The longest a readiness wait takes when nothing ever listens: every
// attempt refused, every pause taken.
inline constexpr std::chrono::milliseconds FULL_READINESS_WAIT =
    READY_ATTEMPTS * (READY_INTERVAL + LONGEST_LOOPBACK_REFUSAL);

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
