#include "server/launch.h"

#include <cstring>

#include "base/argument_quoting.h"
#include "base/file_system.h"
#include "base/path.h"
#include "server/command_line.h"

namespace {

// The launcher's three standard handles as the server gets them: inheritable
// copies, or empty where the launcher has none.
struct StandardHandles {
  UniqueHandle input;
  UniqueHandle output;
  UniqueHandle error;

  [[nodiscard]] bool any() const { return input.valid() || output.valid() || error.valid(); }
};

// An inheritable copy of one of the launcher's standard handles: empty when
// the launcher has none of that kind, none when it cannot be copied.
std::optional<UniqueHandle> inheritable_standard_handle(DWORD kind) {
  const HANDLE own = GetStdHandle(kind);
  if (own == nullptr || own == INVALID_HANDLE_VALUE) {
    return UniqueHandle();
  }
  HANDLE copy = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS)) {
    return std::nullopt;
  }
  return UniqueHandle(copy);
}

std::optional<StandardHandles> inheritable_standard_handles() {
  std::optional<UniqueHandle> input = inheritable_standard_handle(STD_INPUT_HANDLE);
  if (!input) {
    return std::nullopt;
  }
  std::optional<UniqueHandle> output = inheritable_standard_handle(STD_OUTPUT_HANDLE);
  if (!output) {
    return std::nullopt;
  }
  std::optional<UniqueHandle> error = inheritable_standard_handle(STD_ERROR_HANDLE);
  if (!error) {
    return std::nullopt;
  }
  return StandardHandles{std::move(*input), std::move(*output), std::move(*error)};
}

}  // namespace

std::optional<std::wstring> application_name(std::wstring_view server_exe) {
  const std::wstring path(server_exe);
  if (path.find(L'\0') != std::wstring::npos) {
    return std::nullopt;
  }
  return is_fully_qualified(path) ? std::optional<std::wstring>(path) : full_path(path);
}

std::optional<ServerProcess> start_server_process(const LocalPaths& paths, std::uint16_t port) {
  const std::optional<std::wstring> program = application_name(paths.server_exe);
  if (!program) {
    return std::nullopt;
  }
  const std::vector<std::wstring> arguments = server_arguments(paths.assets_dir, port, paths.state_dir);
  std::optional<std::wstring> command_line = compose_command_line(paths.server_exe, arguments);
  if (!command_line) {
    return std::nullopt;
  }
  // The copies close when this function returns, whether or not the server
  // started: the server holds its own inherited ones.
  const std::optional<StandardHandles> handles = inheritable_standard_handles();
  if (!handles) {
    return std::nullopt;
  }
  STARTUPINFOW startup;
  static_assert(sizeof startup == 104);
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (handles->any()) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = handles->input.get();
    startup.hStdOutput = handles->output.get();
    startup.hStdError = handles->error.get();
  }
  PROCESS_INFORMATION created;
  std::memset(&created, 0, sizeof created);
  if (!CreateProcessW(program->c_str(), command_line->data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                      nullptr, nullptr, &startup, &created)) {
    return std::nullopt;
  }
  return ServerProcess{UniqueHandle(created.hProcess), UniqueHandle(created.hThread)};
}

void contain_in_kill_on_close_job(const ServerProcess& server) {
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) {
    return;
  }
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
  static_assert(sizeof limits == 144);
  std::memset(&limits, 0, sizeof limits);
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  // Without the limit the job has no effect, but the server is assigned all
  // the same; a failed assignment leaves it outside any job of ours.
  static_cast<void>(SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits));
  static_cast<void>(AssignProcessToJobObject(job.get(), server.process.get()));
  // Never closed: the system closes the job's only handle when the launcher
  // ends, however it ends, and so ends the server with it.
  static_cast<void>(job.release());
}

std::optional<ServerProcess> launch_server(const LocalPaths& paths, std::uint16_t port) {
  // A directory that cannot be created is the server's concern, not a reason
  // to skip the launch.
  static_cast<void>(create_directory_all(paths.state_dir));
  static_cast<void>(create_directory_all(paths.logs_dir));
  std::optional<ServerProcess> server = start_server_process(paths, port);
  if (server) {
    contain_in_kill_on_close_job(*server);
  }
  return server;
}
