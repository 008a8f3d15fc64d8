#pragma once

#include <chrono>

#include "server/readiness.h"

// How long the system takes to report that nothing listens on a loopback
// port. Wine reports a refused connect at once; Windows retries the
// connection first and reports the refusal after about 2 seconds. Bounds
// that must hold on both allow for the longer one.
inline constexpr std::chrono::milliseconds LONGEST_LOOPBACK_REFUSAL{3000};

// The longest a readiness wait takes when nothing ever listens: every
// attempt refused, every pause taken.
inline constexpr std::chrono::milliseconds FULL_READINESS_WAIT =
    READY_ATTEMPTS * (READY_INTERVAL + LONGEST_LOOPBACK_REFUSAL);
