#pragma once

#include <windows.h>

#include <optional>

#include "server/launch.h"

// Ends a server the test started, whatever the test's outcome.
struct ServerEnd {
  std::optional<ServerProcess>& server;
  ~ServerEnd() {
    if (server) {
      TerminateProcess(server->process.get(), 1);
      WaitForSingleObject(server->process.get(), 5000);
    }
  }
};
