// Runs parts of the local server supervision in a process of its own, laid
// out in an installation directory like the launcher, so that a test can end
// it from outside and watch what happens to the server:
//   contained    launch the server as the launcher does, in its job
//   uncontained  only start the server process, without the job
// Both wait for the server and then sleep until ended.
#include <winsock2.h>

#include <string_view>

#include "base/file_system.h"
#include "launcher/installation_paths.h"
#include "launcher/process_entry.h"
#include "server/launch.h"
#include "server/port_selection.h"
#include "server/readiness.h"

namespace {

void supervise(bool contained) {
  const LocalPaths paths = local_paths(install_dir(), data_dir_base());
  const std::uint16_t port = select_local_port();
  std::optional<ServerProcess> server;
  if (contained) {
    server = launch_server(paths, port);
  } else {
    static_cast<void>(create_directory_all(paths.state_dir));
    server = start_server_process(paths, port);
  }
  wait_until_ready(port);
  Sleep(INFINITE);
}

}  // namespace

int main(int argc, char** argv) {
  prepare_main_thread();
  const std::string_view mode = argc > 1 ? argv[1] : "";
  if (mode == "contained" || mode == "uncontained") {
    supervise(mode == "contained");
  }
  return 2;
}
