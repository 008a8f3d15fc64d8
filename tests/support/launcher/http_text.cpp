/*
 * Receives an HTTP message from a socket into one growing string, then picks it apart as text.
 * receive_http appends raw chunks until its caller's test, the limit or the peer's close stops it;
 * has_whole_head has the right shape to be that test. response_parts hands out views into the text
 * it was given, so that text must outlive them.
 */
#include "support/launcher/http_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace {

constexpr std::string_view HEAD_END = "\r\n\r\n";
constexpr std::size_t RECEIVE_CHUNK = 4096;

}  // namespace

void set_receive_timeout(SOCKET socket, DWORD milliseconds) {
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds);
}

// The limit is checked before a receive, not within it: with 100 bytes held and a limit of 100,
// one more chunk can leave 4196. The peer's close, the limit and `complete` all give 0, so a
// caller tells them apart by what was received.
int receive_http(SOCKET socket, std::string& received, std::size_t limit, bool (*complete)(std::string_view received)) {
  char buffer[RECEIVE_CHUNK];
  while (received.size() <= limit && (complete == nullptr || !complete(received))) {
    const int count = recv(socket, buffer, sizeof buffer, 0);
    if (count < 0) {
      return WSAGetLastError();
    }
    if (count == 0) {
      break;
    }
    received.append(buffer, static_cast<std::size_t>(count));
  }
  return 0;
}

bool has_whole_head(std::string_view message) { return message.find(HEAD_END) != std::string_view::npos; }

std::string ascii_lower_case(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return lower;
}

std::optional<std::string> header_value(std::string_view head, std::string_view name) {
  // The line break before the name keeps "Length" from matching inside "Content-Length". Lowering
  // the case keeps every position, so `at` also holds in the original head.
  const std::size_t at = ascii_lower_case(head).find("\r\n" + ascii_lower_case(name) + ":");
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t value_start = at + 2 + name.size() + 1;
  // A value of spaces alone at the head's end finds nothing; the clamp then gives an empty value
  // where substr would throw.
  const std::size_t start = std::min(head.find_first_not_of(' ', value_start), head.size());
  const std::size_t end = head.find("\r\n", start);
  return std::string(head.substr(start, end - start));
}

std::optional<ResponseParts> response_parts(std::string_view response) {
  constexpr std::string_view PREFIX = "HTTP/1.";
  // In "HTTP/1.1 200" the prefix takes 0 to 6, the digit 7, the space 8, and the status starts at
  // 9.
  constexpr std::size_t STATUS_AT = PREFIX.size() + 2;  // after the minor version's digit and a space
  const std::size_t head_end = response.find(HEAD_END);
  // The size is tested before the two index reads, which rely on it.
  if (!response.starts_with(PREFIX) || head_end == std::string_view::npos || response.size() < STATUS_AT + 3 ||
      !std::isdigit(static_cast<unsigned char>(response[PREFIX.size()])) || response[PREFIX.size() + 1] != ' ') {
    return std::nullopt;
  }
  ResponseParts parts;
  const char* const digits = response.data() + STATUS_AT;
  const auto [end, error] = std::from_chars(digits, digits + 3, parts.status);
  // "20 " parses as 20 without an error; only the end position shows that a character was left
  // over.
  if (error != std::errc() || end != digits + 3) {
    return std::nullopt;
  }
  parts.head = response.substr(0, head_end);
  parts.body = response.substr(head_end + HEAD_END.size());
  return parts;
}
