#pragma once

#include <optional>

#include "server/server_process.h"
#include "window/toolkit/events.h"

// The launcher's event handler. On a close request it terminates the local
// server, if one was started (exit code 1; without waiting, and whatever the
// outcome), and asks the loop to exit with code 0. Every other event only
// leaves the loop waiting. Releasing the handler closes the server's handles
// without ending it.
class ShutdownHandler {
 public:
  explicit ShutdownHandler(std::optional<ServerProcess> server) noexcept;

  void operator()(const Event& event, ControlFlow& flow);

 private:
  // Kept after a termination: a second close request terminates again.
  std::optional<ServerProcess> server_;
};
