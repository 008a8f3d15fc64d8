#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/installation_paths.h"
#include "server/server_process.h"

// The program name that process creation is given: a relative path made
// absolute against the current directory, any other path as it is. None when
// the path holds a NUL.
std::optional<std::wstring> application_name(std::wstring_view server_exe);

// Starts the local server with its command line and inheritable copies of
// the launcher's standard handles. None when it cannot be started; nothing
// is reported.
std::optional<ServerProcess> start_server_process(const LocalPaths& paths, std::uint16_t port);

// Puts the server into an anonymous job that ends its members when its last
// handle closes. That handle is never closed here, so the server ends with
// the launcher's process however it ends. Failures leave the server outside
// the job, silently.
void contain_in_kill_on_close_job(const ServerProcess& server);

// Creates the server's data directories, starts the server and contains it.
// None when the server cannot be started; every failure is silent.
std::optional<ServerProcess> launch_server(const LocalPaths& paths, std::uint16_t port);
