#pragma once

// Running the real launcher from an installation, and watching it from
// outside until it ends.

#include <windows.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

#include "support/launcher/installation.h"
#include "support/processes/child_process.h"
#include "support/web_view/standin_webview2.h"
#include "support/web_view/webview2_trace.h"

// The launcher's options with the stand-in runtime's switches added.
ChildOptions with_standin_switches(ChildOptions options, const StandInSwitches& switches);

// The options with the installation's stand-in server held, once it has
// written its record, from listening until release_server. A launcher whose
// web view fails ends as soon as its server listens, and the job ends the
// server with it: a test that opens the server only then would no longer
// find it.
ChildOptions with_server_held(ChildOptions options, const Installation& installation);

// Lets the held server listen.
bool release_server(const Installation& installation);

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
  std::optional<bool> server_gone;        // whether the watched server had ended; none: none watched
  std::optional<DWORD> server_exit_code;  // the watched server's, once ended
  std::string error_text;                 // what its standard error received
};

// Waits up to `milliseconds` for the launcher to end, and as long again for
// the server it started (when one is watched) to be gone; either one still
// there is then ended by the test. The standard error text is read last:
// the server inherits that stream, so it is complete only once both are gone.
LauncherEnd wait_for_launcher_end(ChildProcess& launcher, const WatchedServer* server, DWORD milliseconds);

// The launcher started on the local path from an installation, with the
// stand-in runtime steered by `switches` and tracing into the installation's
// folder, and the server it started, found through the stand-in's record in
// `state_dir`, opened before it listens (with_server_held).
class LocalLauncher {
 public:
  explicit LocalLauncher(const Installation& installation, StandInSwitches switches = {});
  // The same with the launcher's options changed from the installation's.
  LocalLauncher(const Installation& installation, StandInSwitches switches, const ChildOptions& options);

  // Whether the launcher and its server run, the server on its port.
  [[nodiscard]] bool started() const;
  [[nodiscard]] std::uint16_t port() const { return record ? record->bound_port.value_or(0) : 0; }
  // The server's line on the launcher's standard error (see rove_record.h).
  [[nodiscard]] std::string server_line() const;
  [[nodiscard]] std::vector<TraceCall> trace() const { return read_trace(trace_file_); }

  // Waits until the launcher shows its page and has finished creating the
  // web view, whose last step fits the bounds; nulls when it does not.
  [[nodiscard]] LauncherPage wait_for_page() const;
  // Waits until the trace holds more than `count` calls of that name.
  [[nodiscard]] bool traced_more_than(std::string_view name, size_t count) const;
  // The launcher's end, and its server's (wait_for_launcher_end).
  [[nodiscard]] LauncherEnd end();

  std::optional<ChildProcess> launcher;
  std::optional<RoveRecord> record;
  std::unique_ptr<WatchedServer> server;

 private:
  std::wstring trace_file_;
};

// The error report for a failure of the web view's creation: "Error: ", the
// error's description naming its kind, the call and the HRESULT with the
// system's message, and one line feed.
std::regex error_report_shape(std::string_view kind, std::string_view call, HRESULT result);

// The fatal report of a main window that cannot be made, with the Windows
// error `code` (a regular expression's text): the stop in main.cpp naming
// the window's OsError, then the note line.
std::regex window_failure_report_shape(std::string_view code);
