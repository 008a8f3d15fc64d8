/*
 * Takes ONLINE_PORT on loopback, trying again until it succeeds or the deadline passes; failure_
 * is filled only in the second case.
 */
#include "support/online_service.h"

#include "launcher/probe.h"

namespace {

constexpr DWORD BIND_RETRY_MS = 60000;
constexpr DWORD BIND_PAUSE_MS = 250;

}  // namespace

OnlineServiceStandIn::OnlineServiceStandIn() {
  const ULONGLONG deadline = GetTickCount64() + BIND_RETRY_MS;
  while (true) {
    listener_ = LoopbackListener(SOMAXCONN, ONLINE_PORT);
    if (listener_.listening()) {
      return;
    }
    // Checked after the attempt, so the bind is tried at least once.
    if (GetTickCount64() >= deadline) {
      break;
    }
    Sleep(BIND_PAUSE_MS);
  }
  failure_ = "cannot listen on 127.0.0.1:" + std::to_string(ONLINE_PORT) + " for " +
             std::to_string(BIND_RETRY_MS / 1000) +
             " s, so the launcher would not take the online path: the port is held by another program, or this "
             "user may not bind ports below 1024";
}

// The probing connection is a temporary, closed before the function returns.
bool online_port_taken() { return connect_loopback(ONLINE_PORT).valid(); }
