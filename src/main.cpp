/*
 * Runs the launcher's startup under run_process: it selects the runtime directory, probes the
 * online host, then creates the event loop and the main window. The loop comes first because the
 * window is created from it. Control then passes to run_event_loop, which takes over the loop and
 * a shutdown handler.
 */
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "launcher/paths.h"
#include "launcher/probe.h"
#include "launcher/process_entry.h"
#include "launcher/runtime_selection.h"
#include "launcher/start_url.h"
#include "server/server_process.h"
#include "window/event_loop.h"
#include "window/main_window.h"
#include "window/shutdown_handler.h"
#include "window/webview_error.h"

namespace {

constexpr std::string_view ONLINE_HOST = LUMATROVE_ONLINE_HOST;
constexpr const wchar_t* WINDOW_TITLE = L"LUMATROVE";
constexpr SIZE WINDOW_INNER_SIZE{1400, 900};
// "fenêtre" in UTF-8, the message of a window that cannot be created.
constexpr std::string_view WINDOW_FAILURE = "fen\xC3\xAA"
                                            "tre";

MainWindow create_main_window_or_stop(const EventLoop& event_loop) {
  std::variant<MainWindow, OsError> created =
      create_main_window(event_loop, WindowAttributes{WINDOW_TITLE, WINDOW_INNER_SIZE});
  // get_if gives null when the variant holds a window, so this branch runs only for an OsError.
  // The std::get after it relies on fatal_stop not returning.
  if (const OsError* error = std::get_if<OsError>(&created)) {
    fatal_stop(std::string(WINDOW_FAILURE) + ": " + describe(*error));
  }
  return std::get<MainWindow>(created);
}

WebViewError run_startup_sequence() {
  select_private_runtime(runtime_dir(install_dir()));
  std::optional<ServerProcess> server;
  std::string start_url;
  if (probe_online(ONLINE_HOST, ONLINE_PORT)) {
    start_url = online_start_url(ONLINE_HOST);
  }
  EventLoop event_loop = create_event_loop();
  const MainWindow main_window = create_main_window_or_stop(event_loop);
  // The web view will open start_url in main_window.
  static_cast<void>(start_url);
  static_cast<void>(main_window);
  run_event_loop(std::move(event_loop), ShutdownHandler(std::move(server)));
}

}  // namespace

int main() { return run_process(run_startup_sequence); }
