#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "support/loopback.h"

// The test build's online host is localhost: a listener on 127.0.0.1:443
// makes the launcher take the online path. Port 443 may be held for a moment
// by another test run on this machine, so the bind is retried for a while.
class OnlineServiceStandIn {
 public:
  OnlineServiceStandIn();

  [[nodiscard]] bool listening() const { return listener_.listening(); }
  // Why the port could not be had, for the test's failure message.
  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  LoopbackListener listener_;
  std::string failure_;
};

// The launcher's window title.
inline constexpr std::wstring_view LAUNCHER_TITLE = L"LUMATROVE";

// Whether something listens on 127.0.0.1:443, which would send the launcher
// on the online path: a test of the local path cannot run meanwhile.
bool online_port_taken();
inline constexpr const char* ONLINE_PORT_TAKEN = "something listens on 127.0.0.1:443: the launcher would go online";
