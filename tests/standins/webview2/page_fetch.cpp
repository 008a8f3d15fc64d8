#include "page_fetch.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cwchar>
#include <optional>
#include <string_view>

#include "base/text.h"
#include "base/unique_resource.h"
#include "launcher/sockets.h"
#include "socket_library.h"
#include "standin.h"
#include "support/launcher/http_text.h"

namespace {

constexpr std::wstring_view HTTP_SCHEME = L"http://";
// Applies to each recv and not to the whole response, so a server that keeps sending small pieces
// can take longer in total.
constexpr DWORD RECEIVE_TIMEOUT_MS = 5000;
constexpr size_t RESPONSE_LIMIT = 1 << 20;

struct HttpTarget {
  std::string host;  // without brackets
  std::string port;
  std::string authority;  // host and port as written, for the Host header
  std::string path;
};

// The parts of an http URL; none for another scheme or a malformed one.
std::optional<HttpTarget> http_target(const std::wstring& url) {
  if (url.size() <= HTTP_SCHEME.size() || _wcsnicmp(url.c_str(), HTTP_SCHEME.data(), HTTP_SCHEME.size()) != 0) {
    return std::nullopt;
  }
  const std::string rest = utf8_from_wide(std::wstring_view(url).substr(HTTP_SCHEME.size()));
  const size_t path_start = rest.find_first_of("/?#");
  HttpTarget target;
  target.authority = rest.substr(0, path_start);
  target.path = path_start == std::string::npos ? "/" : rest.substr(path_start);
  target.path = target.path.substr(0, target.path.find('#'));
  if (target.path.empty() || target.path.front() != '/') {
    target.path.insert(0, "/");
  }
  const std::string& authority = target.authority;
  const size_t host_end = authority.starts_with('[') ? authority.find(']') : authority.rfind(':');
  if (authority.starts_with('[')) {
    if (host_end == std::string::npos) {
      return std::nullopt;
    }
    target.host = authority.substr(1, host_end - 1);
    target.port =
        host_end + 1 < authority.size() && authority[host_end + 1] == ':' ? authority.substr(host_end + 2) : "";
  } else {
    target.host = authority.substr(0, host_end);
    target.port = host_end == std::string::npos ? "" : authority.substr(host_end + 1);
  }
  if (target.port.empty()) {
    target.port = "80";
  }
  return target.host.empty() ? std::nullopt : std::optional<HttpTarget>(target);
}

bool is_loopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    return (ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    return IN6_IS_ADDR_LOOPBACK(&reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr);
  }
  return false;
}

std::string document_title(std::string_view body) {
  const std::string lower = ascii_lower_case(body);
  const size_t open = lower.find("<title");
  const size_t start = open == std::string::npos ? open : lower.find('>', open);
  const size_t end = start == std::string::npos ? start : lower.find("</title", start);
  return end == std::string::npos ? std::string() : std::string(body.substr(start + 1, end - start - 1));
}

PageFetch response_of(std::string_view response) {
  PageFetch fetch;
  fetch.fetched = true;
  const std::optional<ResponseParts> parts = response_parts(response);
  if (!parts) {
    fetch.error = HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
    return fetch;
  }
  fetch.status = parts->status;
  fetch.content_type = header_value(parts->head, "Content-Type").value_or("");
  fetch.title = document_title(parts->body);
  return fetch;
}

PageFetch failed(int error) {
  PageFetch fetch;
  // Set although nothing was loaded, so that traced_fetch reports the error and not "not fetched".
  fetch.fetched = true;
  fetch.error = HRESULT_FROM_WIN32(static_cast<DWORD>(error));
  return fetch;
}

PageFetch request(const HttpTarget& target) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  if (const int error = getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found); error != 0) {
    return failed(error);
  }
  const UniqueAny<addrinfo*, &freeaddrinfo, 0> addresses(found);
  // Only loopback: the stand-in never reaches beyond the machine.
  const addrinfo* address = found;
  while (address != nullptr && !is_loopback(address->ai_addr)) {
    address = address->ai_next;
  }
  if (address == nullptr) {
    return PageFetch{};
  }
  const UniqueSocket socket(::socket(address->ai_family, SOCK_STREAM, IPPROTO_TCP));
  if (!socket) {
    return failed(WSAGetLastError());
  }
  set_receive_timeout(socket.get(), RECEIVE_TIMEOUT_MS);
  if (connect(socket.get(), address->ai_addr, static_cast<int>(address->ai_addrlen)) != 0) {
    return failed(WSAGetLastError());
  }
  const std::string get = "GET " + target.path + " HTTP/1.1\r\nHost: " + target.authority +
                          "\r\nAccept: text/html,application/xhtml+xml,*/*;q=0.8\r\nConnection: close\r\n\r\n";
  if (send(socket.get(), get.data(), static_cast<int>(get.size()), 0) != static_cast<int>(get.size())) {
    return failed(WSAGetLastError());
  }
  std::string response;
  if (const int error = receive_http(socket.get(), response, RESPONSE_LIMIT); error != 0) {
    return failed(error);
  }
  return response_of(response);
}

}  // namespace

PageFetch fetch_page(const std::wstring& url) {
  const std::optional<HttpTarget> target = http_target(url);
  if (!target) {
    return PageFetch{};
  }
  const SocketLibraryUse library;
  if (library.error() != 0) {
    return failed(library.error());
  }
  return request(*target);
}

std::string traced_fetch(const std::wstring& url, const PageFetch& fetch) {
  const std::string line = "navigation " + traced_text(url.c_str());
  if (!fetch.fetched) {
    return line + " not fetched";
  }
  if (FAILED(fetch.error)) {
    return line + " failed " + traced_result(fetch.error);
  }
  return line + " " + std::to_string(fetch.status) + " " + quoted_text(std::string_view(fetch.content_type)) + " " +
         quoted_text(std::string_view(fetch.title));
}
