#include "launcher/paths.h"
#include "launcher/probe.h"
#include "launcher/process_entry.h"
#include "launcher/runtime_selection.h"
#include "launcher/start_url.h"
#include "window/webview_error.h"

namespace {

constexpr std::string_view ONLINE_HOST = LUMATROVE_ONLINE_HOST;

WebViewError run_startup_sequence() {
  select_private_runtime(runtime_dir(install_dir()));
  const bool online = probe_online(ONLINE_HOST, ONLINE_PORT);
  const std::string start_url = online ? online_start_url(ONLINE_HOST) : std::string();
  static_cast<void>(start_url);
  ExitProcess(0);
}

}  // namespace

int main() { return run_process(run_startup_sequence); }
