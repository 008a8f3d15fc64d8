#pragma once

// HTTP/1.1 as text, for the stand-in server, the stand-in runtime's page
// fetch and the tests: the receive loop, and the parts of a message's head.

#include <winsock2.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// How long a receive waits before it fails (SO_RCVTIMEO).
void set_receive_timeout(SOCKET socket, DWORD milliseconds);

// Receives from `socket`, appending to `received`, until the peer ends its
// side, `complete(received)` holds or more than `limit` bytes have come.
// 0, or the socket's error when a receive fails (a time-out among them).
int receive_http(SOCKET socket, std::string& received, std::size_t limit,
                 bool (*complete)(std::string_view received) = nullptr);

// Whether a message's head has come whole (up to its blank line).
bool has_whole_head(std::string_view message);

// The text in ASCII lower case.
std::string ascii_lower_case(std::string_view text);

// The value of a header field in a head (the start line and the fields),
// without the spaces before it; names compare without regard to case.
// None when the head has no such field.
std::optional<std::string> header_value(std::string_view head, std::string_view name);

// A response's parts: its status code, its head (without the blank line)
// and its body.
struct ResponseParts {
  int status = 0;
  std::string_view head;
  std::string_view body;
};

// None unless the response starts with "HTTP/1.<digit> <three digits>" and
// its head has come whole.
std::optional<ResponseParts> response_parts(std::string_view response);
