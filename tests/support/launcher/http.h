#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct HttpResponse {
  int status = 0;
  std::string head;  // status line and header fields
  std::string body;
};

// One HTTP/1.1 request sent as written (the target is not normalised) to
// 127.0.0.1 at `port`, read until the server closes the connection. None
// when no connection or no well-formed response comes within a few seconds.
std::optional<HttpResponse> http_get(std::uint16_t port, std::string_view target);
