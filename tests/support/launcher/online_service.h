#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/launcher/loopback.h"

// The test build's online host is localhost: listeners on port 443 of every
// address localhost resolves to (127.0.0.1, and ::1 where the system puts it
// first) make the launcher take the online path, whichever address its probe
// tries. Port 443 may be held for a moment by another test run on this
// machine, so the binds are retried for a while.
class OnlineServiceStandIn {
 public:
  OnlineServiceStandIn();

  [[nodiscard]] bool listening() const { return !listeners_.empty(); }
  // Why the port could not be had, for the test's failure message.
  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  std::vector<UniqueSocket> listeners_;
  std::string failure_;
};

// The launcher's window title.
inline constexpr std::wstring_view LAUNCHER_TITLE = L"LUMATROVE";

// Whether something listens on port 443 of an address localhost resolves
// to, which would send the launcher on the online path: a test of the local
// path cannot run meanwhile.
bool online_port_taken();
inline constexpr const char* ONLINE_PORT_TAKEN = "something listens on localhost:443: the launcher would go online";
