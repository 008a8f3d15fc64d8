/*
 * Sends one GET over a fresh loopback connection, collects bytes until the server closes it, then
 * splits the reply into status, head and body. The close alone marks the end: Content-Length and
 * chunked encoding are not interpreted, so the body holds the bytes as sent.
 */
#include "support/http.h"

#include <charconv>

#include "support/loopback.h"

namespace {

constexpr DWORD RECEIVE_TIMEOUT_MS = 5000;

}  // namespace

std::optional<HttpResponse> http_get(std::uint16_t port, std::string_view target) {
  const UniqueSocket socket = connect_loopback(port);
  if (!socket) {
    return std::nullopt;
  }
  const DWORD timeout = RECEIVE_TIMEOUT_MS;
  // The limit applies to each recv separately, so a reply that keeps arriving may take longer in
  // total.
  setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
  const std::string request = "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\n\r\n";
  if (send(socket.get(), request.data(), static_cast<int>(request.size()), 0) != static_cast<int>(request.size())) {
    return std::nullopt;
  }
  std::string reply;
  char buffer[4096];
  for (;;) {
    const int received = recv(socket.get(), buffer, sizeof buffer, 0);
    if (received == 0) {
      break;
    }
    // A timeout or a reset ends up here, and the partial reply is discarded.
    if (received < 0) {
      return std::nullopt;
    }
    reply.append(buffer, static_cast<std::size_t>(received));
  }
  constexpr std::string_view PREFIX = "HTTP/1.1 ";
  const std::size_t head_end = reply.find("\r\n\r\n");
  // The size test guarantees three characters after the prefix for the status: "HTTP/1.1 404 Not
  // Found" gives 404.
  if (!reply.starts_with(PREFIX) || head_end == std::string::npos || reply.size() < PREFIX.size() + 3) {
    return std::nullopt;
  }
  HttpResponse response;
  const char* const digits = reply.data() + PREFIX.size();
  if (std::from_chars(digits, digits + 3, response.status).ec != std::errc()) {
    return std::nullopt;
  }
  response.head = reply.substr(0, head_end);
  // Skips the four bytes of the blank line; a reply that ends there gives an empty body.
  response.body = reply.substr(head_end + 4);
  return response;
}
