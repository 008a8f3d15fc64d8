#include <optional>

#include "launcher/paths.h"
#include "launcher/probe.h"
#include "launcher/process_entry.h"
#include "launcher/runtime_selection.h"
#include "launcher/start_url.h"
#include "server/launch.h"
#include "server/port_selection.h"
#include "server/readiness.h"
#include "window/webview_error.h"

namespace {

constexpr std::string_view ONLINE_HOST = LUMATROVE_ONLINE_HOST;

WebViewError run_startup_sequence() {
  select_private_runtime(runtime_dir(install_dir()));
  std::string start_url;
  std::optional<ServerProcess> server;
  if (probe_online(ONLINE_HOST, ONLINE_PORT)) {
    start_url = online_start_url(ONLINE_HOST);
  } else {
    const std::uint16_t port = select_local_port();
    server = launch_server(local_paths(install_dir(), data_base()), port);
    wait_until_ready(port);
    start_url = local_start_url(port);
  }
  static_cast<void>(start_url);
  ExitProcess(0);
}

}  // namespace

int main() { return run_process(run_startup_sequence); }
