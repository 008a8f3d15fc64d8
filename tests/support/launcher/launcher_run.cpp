#include "support/launcher/launcher_run.h"

#include <cstdio>
#include <utility>

#include "standins/rove/switches.h"
#include "support/launcher/online_service.h"
#include "support/system/files.h"
#include "support/system/test_constants.h"
#include "support/windows/window_driver.h"

namespace {

constexpr DWORD POLL_MS = 50;

// The text with every character that means something in a regular
// expression escaped.
std::string regex_literal(std::string_view text) {
  std::string escaped;
  for (const char character : text) {
    // "a.b(c)" becomes "a\.b\(c\)", so that a call's name matches only itself.
    if (std::string_view("\\^$.|?*+()[]{}").find(character) != std::string_view::npos) {
      escaped += '\\';
    }
    escaped += character;
  }
  return escaped;
}

// The file whose appearance lets a held server listen.
std::wstring server_release_file(const Installation& installation) {
  // Lies in the installation's own temporary folder, so releasing one server does not release
  // another installation's.
  return installation.root() + L"\\server-released";
}

}  // namespace

ChildOptions with_standin_switches(ChildOptions options, const StandInSwitches& switches) {
  for (auto& [name, value] : standin_environment(switches)) {
    // A switch replaces a value of the same name, including the none that program_options puts
    // there to remove it.
    options.environment[name] = value;
  }
  return options;
}

ChildOptions with_server_held(ChildOptions options, const Installation& installation) {
  options.environment[ROVE_LISTEN_AFTER_VARIABLE] = server_release_file(installation);
  return options;
}

bool release_server(const Installation& installation) { return write_file(server_release_file(installation), ""); }

std::wstring local_page_url(std::uint16_t port) { return L"http://127.0.0.1:" + std::to_wstring(port) + L"/lum"; }

LauncherPage wait_for_launcher_page(const ChildProcess& launcher, DWORD milliseconds) {
  // Taken before the window search, so the time spent there counts against the page's wait too.
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  LauncherPage shown;
  shown.window = find_top_level_window(launcher.id(), LAUNCHER_TITLE, milliseconds);
  if (shown.window == nullptr) {
    return shown;
  }
  // The page is looked for before the clock is read, so it gets one try even when the window used
  // up the whole time.
  while ((shown.page = find_standin_page(shown.window)) == nullptr && GetTickCount64() < deadline) {
    Sleep(POLL_MS);
  }
  return shown;
}

LauncherEnd wait_for_launcher_end(ChildProcess& launcher, const WatchedServer* server, DWORD milliseconds) {
  LauncherEnd end;
  end.status = launcher.wait_for_exit(milliseconds);
  // The status stays empty after the forced end, so the caller can still tell a launcher that hung
  // from one that ended by itself.
  if (!end.status) {
    TerminateProcess(launcher.handle(), 0xDEAD);
    WaitForSingleObject(launcher.handle(), milliseconds);
  }
  if (server != nullptr && server->found()) {
    // Recorded before any forced end; a server stopped below therefore counts as not gone and gets
    // no exit code.
    end.server_gone = server->ended_within(milliseconds);
    if (!*end.server_gone) {
      TerminateProcess(server->handle(), 0xDEAD);
      static_cast<void>(server->ended_within(milliseconds));
    } else {
      end.server_exit_code = server->exit_code();
    }
  }
  end.error_text = launcher.error_text();
  return end;
}

LocalLauncher::LocalLauncher(const Installation& installation, StandInSwitches switches)
    : LocalLauncher(installation, std::move(switches), installation.launcher_options()) {}

LocalLauncher::LocalLauncher(const Installation& installation, StandInSwitches switches, const ChildOptions& options)
    : trace_file_(installation.root() + L"\\trace.txt") {
  // Replaces any trace file in the caller's switches, because trace() reads this one.
  switches.trace_file = trace_file_;
  // The hold is added last, after the caller's own options, so they cannot undo it.
  launcher.emplace(with_server_held(with_standin_switches(options, switches), installation));
  record = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
  if (record) {
    server = std::make_unique<WatchedServer>(record->process_id);
  }
  // Released even when no record came, so that a server that is merely late does not stay held.
  release_server(installation);
}

// `server` is set only when there is a record, so the checks before it make reading the record's
// port valid.
bool LocalLauncher::started() const { return launcher->started() && server && server->found() && record->bound_port; }

std::string LocalLauncher::server_line() const {
  return record ? rove_standin_start_line(record->process_id, port()) : std::string();
}

LauncherPage LocalLauncher::wait_for_page() const {
  const LauncherPage shown = wait_for_launcher_page(*launcher, START_WAIT_MS);
  // The page can show before the web view is finished, so a traced put_Bounds is required as well.
  // Without it even a window that was found is dropped from the result.
  return shown.page != nullptr && traced_more_than("put_Bounds", 0) ? shown : LauncherPage{};
}

bool LocalLauncher::traced_more_than(std::string_view name, size_t count) const {
  // The trace is read afresh at each check, since the launcher's side goes on writing it. A count
  // of 0 asks for at least one call.
  return wait_until([&] { return calls_named(trace(), {name}).size() > count; }, EVENT_WAIT_MS);
}

LauncherEnd LocalLauncher::end() { return wait_for_launcher_end(*launcher, server.get(), END_WAIT_MS); }

std::regex error_report_shape(std::string_view kind, std::string_view call, HRESULT result) {
  // "0x", eight digits and the terminator take 11 of the 16 characters; E_FAIL gives "0x80004005".
  char hresult[16];
  std::snprintf(hresult, sizeof hresult, "0x%08lX", static_cast<unsigned long>(result));
  // A quoted text: no line break, quotes and backslashes escaped.
  const std::string quoted = R"("(?:[^"\\\n]|\\.)*")";
  // The HRESULT holds only letters and digits, so unlike the kind and the call it needs no
  // escaping.
  return std::regex("Error: WebView2Error\\(" + regex_literal(kind) + " \\{ call: \"" + regex_literal(call) +
                    "\", hresult: " + hresult + ", message: " + quoted + " \\}\\)\n");
}

// The code goes in unescaped, so it may be a pattern such as "[0-9]+". The bytes C3 AA are the
// UTF-8 form of one accented letter, and the pattern matches them as two characters.
std::regex window_failure_report_shape(std::string_view code) {
  return std::regex(
      "\nthread 'main' \\([0-9]+\\) panicked at src/main/main\\.cpp:[0-9]+:[0-9]+:\n"
      "fen\xC3\xAAtre: OsError \\{ line: [0-9]+, file: \"src/window/toolkit/main_window\\.cpp\", "
      "error: WindowsError \\{ code: " +
      std::string(code) +
      ", message: \"[^\n]*\" \\} \\}\n"
      "note: [^\n]+\n");
}
