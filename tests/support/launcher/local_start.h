#pragma once

// The usual start of an end-to-end test on the local path.

#include <functional>
#include <optional>
#include <string>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/web_view/standin_webview2.h"

// With nothing listening on the online service's port (where something
// does, the launcher would go online), an installation laid out and the
// launcher started from it with its server (LocalLauncher):
//   LocalStart start;
//   ASSERT_EQ(start.failure(), "");
//   LocalLauncher& run = *start.run;
class LocalStart {
 public:
  using LauncherOptions = std::function<ChildOptions(const Installation&)>;

  explicit LocalStart(const InstallationOptions& layout = {}, const StandInSwitches& switches = {});
  // The same with the launcher's options made from the installation's.
  LocalStart(const InstallationOptions& layout, const StandInSwitches& switches,
             const LauncherOptions& launcher_options);

  // What kept the launcher or its server from running; empty when both run.
  [[nodiscard]] std::string failure() const;

  const Installation installation;
  std::optional<LocalLauncher> run;

 private:
  bool online_port_taken_ = false;
};
