#include "main/shutdown_handler.h"

#include <utility>

namespace {

constexpr UINT SERVER_EXIT_CODE = 1;

}  // namespace

ShutdownHandler::ShutdownHandler(std::optional<ServerProcess> server) noexcept : server_(std::move(server)) {}

void ShutdownHandler::operator()(const Event& event, ControlFlow& flow) {
  flow = ControlFlow::wait();
  if (!std::holds_alternative<CloseRequested>(event)) {
    return;
  }
  if (server_) {
    // The server may be gone already; the launcher exits all the same.
    static_cast<void>(TerminateProcess(server_->process.get(), SERVER_EXIT_CODE));
  }
  flow = ControlFlow::exit_with_code(0);
}
