#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "base/fatal_stop.h"
#include "base/text.h"
#include "launcher/installation_paths.h"
#include "launcher/probe.h"
#include "launcher/process_entry.h"
#include "launcher/runtime_selection.h"
#include "launcher/start_url.h"
#include "main/shutdown_handler.h"
#include "server/launch.h"
#include "server/port_selection.h"
#include "server/readiness.h"
#include "window/toolkit/event_loop.h"
#include "window/toolkit/main_window.h"
#include "window/web_view/web_view.h"
#include "window/web_view/web_view_error.h"

namespace {

constexpr std::string_view ONLINE_HOST = LUMATROVE_ONLINE_HOST;
constexpr const wchar_t* WINDOW_TITLE = L"LUMATROVE";
constexpr SIZE WINDOW_INNER_SIZE{1400, 900};
// "fenêtre" in UTF-8, the message of a window that cannot be created.
constexpr std::string_view WINDOW_FAILURE =
    "fen\xC3\xAA"
    "tre";

MainWindow create_main_window_or_stop(const EventLoop& event_loop) {
  std::variant<MainWindow, OsError> created =
      create_main_window(event_loop, WindowAttributes{WINDOW_TITLE, WINDOW_INNER_SIZE});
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
  } else {
    const std::uint16_t port = select_local_port();
    server = launch_server(local_paths(install_dir(), data_dir_base()), port);
    wait_until_ready(port);
    start_url = local_start_url(port);
  }
  EventLoop event_loop = create_event_loop();
  const MainWindow main_window = create_main_window_or_stop(event_loop);
  // The web view lives until the process ends: it is never released.
  WebViewResult web_view;
  // Showing the window lets it take messages sent from other threads, a
  // close request among them: a window already asked to close needs no page,
  // and the loop ends the launcher at once.
  if (!event_loop.events()->holds_close_request()) {
    web_view = create_web_view(main_window.hwnd(), wide_from_utf8(start_url));
  }
  if (WebViewError* error = std::get_if<WebViewError>(&web_view)) {
    give_up_window(main_window);
    event_loop.destroy_hidden_window();
    // Closes the server's handles; the job ends the server with the process.
    server.reset();
    return *error;
  }
  run_event_loop(std::move(event_loop), ShutdownHandler(std::move(server)));
}

}  // namespace

int main() { return run_process(run_startup_sequence); }
