#include "support/launcher/http.h"

#include <limits>

#include "support/launcher/http_text.h"
#include "support/launcher/loopback.h"

namespace {

constexpr DWORD RECEIVE_TIMEOUT_MS = 5000;

}  // namespace

std::optional<HttpResponse> http_get(std::uint16_t port, std::string_view target) {
  const UniqueSocket socket = connect_loopback(port);
  if (!socket) {
    return std::nullopt;
  }
  set_receive_timeout(socket.get(), RECEIVE_TIMEOUT_MS);
  const std::string request = "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
  if (send(socket.get(), request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size())) {
    return std::nullopt;
  }
  std::string reply;
  if (receive_http(socket.get(), reply, std::numeric_limits<std::size_t>::max()) != 0) {
    return std::nullopt;
  }
  const std::optional<ResponseParts> parts = response_parts(reply);
  if (!parts || !reply.starts_with("HTTP/1.1 ")) {
    return std::nullopt;
  }
  return HttpResponse{parts->status, std::string(parts->head), std::string(parts->body)};
}
