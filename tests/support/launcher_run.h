#pragma once

// Running the real launcher from an installation, and watching it from
// outside until it ends.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "support/child_process.h"
#include "support/installation.h"
#include "support/standin_webview2.h"

// The launcher's options with the stand-in runtime's switches added.
ChildOptions with_standin_switches(ChildOptions options, const StandInSwitches& switches);

// The page the launcher opens on the local path for a port.
std::wstring local_page_url(std::uint16_t port);

// The launcher's main window and the stand-in runtime's page inside it.
struct LauncherPage {
  HWND window = nullptr;
  HWND page = nullptr;
};

// Waits until the launcher shows its window titled LUMATROVE with the web
// view's page in it; what does not appear in time stays null.
LauncherPage wait_for_launcher_page(const ChildProcess& launcher, DWORD milliseconds);

// How a launcher run ended, as seen from outside.
struct LauncherEnd {
  std::optional<DWORD> status;            // none: still running after the wait
  bool server_gone = true;                // the watched server had ended
  std::optional<DWORD> server_exit_code;  // the watched server's, once ended
  std::string error_text;                 // what its standard error received
};

// Waits up to `milliseconds` for the launcher to end, and as long again for
// the server it started (when one is watched) to be gone; either one still
// there is then ended by the test. The standard error text is read last:
// the server inherits that stream, so it is complete only once both are gone.
LauncherEnd wait_for_launcher_end(ChildProcess& launcher, const WatchedServer* server, DWORD milliseconds);

// The error report for a failure of the web view's creation: "Error: ", the
// error's description naming its kind, the call and the HRESULT with the
// system's message, and one line feed.
std::regex error_report_shape(std::string_view kind, std::string_view call, HRESULT result);
