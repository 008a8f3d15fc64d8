#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>

#include "support/child_process.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

// Running the real launcher from a test.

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

// A temporary installation directory holding a copy of the built launcher.
class LauncherInstallation {
 public:
  LauncherInstallation();

  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] const std::wstring& directory() const { return directory_.path(); }
  [[nodiscard]] std::wstring launcher() const { return directory_ / L"lumatrove.exe"; }

 private:
  TempDir directory_;
  bool ready_ = false;
};

struct LauncherOptions {
  // Changes to the test's environment: a value sets, none removes.
  std::map<std::wstring, std::optional<std::wstring>> environment;
  ErrorStream error_stream = ErrorStream::Pipe;
};

ChildProcess start_launcher(const LauncherInstallation& installation, const LauncherOptions& options = {});

// The launcher's window title.
inline constexpr std::wstring_view LAUNCHER_TITLE = L"LUMATROVE";
