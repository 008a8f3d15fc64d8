/*
 * Lays out an installation and starts the local launcher from it, unless the online service's port
 * is taken or the layout failed; `run` then stays empty and failure() names the first obstacle.
 */
#include "support/launcher/local_start.h"

#include "support/launcher/online_service.h"

LocalStart::LocalStart(const InstallationOptions& layout, const StandInSwitches& switches)
    : LocalStart(layout, switches, [](const Installation& laid_out) { return laid_out.launcher_options(); }) {}

LocalStart::LocalStart(const InstallationOptions& layout, const StandInSwitches& switches,
                       const LauncherOptions& launcher_options)
    : installation(layout), online_port_taken_(online_port_taken()) {
  if (!online_port_taken_ && installation.ready()) {
    run.emplace(installation, switches, launcher_options(installation));
  }
}

std::string LocalStart::failure() const {
  if (online_port_taken_) {
    return ONLINE_PORT_TAKEN;
  }
  if (!installation.ready()) {
    return "the installation could not be laid out";
  }
  // The constructor fills `run` when both checks above pass, so their order is what allows this
  // dereference.
  if (!run->started()) {
    return "the launcher or its server did not start";
  }
  return {};
}
