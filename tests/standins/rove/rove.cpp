// Stand-in for the local web server that ships beside the launcher, for
// tests and the demo only.
//
//   rove.exe serve <assets_dir> --addr <address> --port <port> --state-dir <dir>
//
// It binds a TCP socket to <address>:<port> (a numeric IPv4 or IPv6 address),
// writes what it was started with into <dir>\rove-standin-record.txt, then
// listens and serves the files of <assets_dir> over HTTP/1.1 under /lum
// (/lum and /lum/ give index.html), one connection after another, until it is
// ended from outside. To a browser's request (an Accept header naming
// text/html) an HTML page's <title> ends in " (rove <its process id>)", so
// that a test sees which server a page shown came from; other requests get
// the files as they are. It writes one line to its standard error stream right
// after the record (rove_standin_start_line in tests/support/launcher/rove_record.h).
// It appends the request line of every request it receives to
// <dir>\rove-standin-requests.txt, so that a test sees what was asked of it.
//
// The record is complete whenever it exists (written to a temporary file and
// moved into place), and it exists before the socket listens: whoever has
// seen the server accept a connection can read it. Once listen() has
// succeeded the record is written again with the moment it did
// (listening_since, from GetSystemTimePreciseAsFileTime), and once more with
// the moment it accepted its first connection (first_connection_at), so that
// a benchmark can time what follows from there on the same clock.
//
// Test switches, from its own environment: tests/standins/rove/switches.h.
//
// Exit statuses of its own: 2 for a command line it does not understand,
// 3 when the address cannot be bound or listened on.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/standard_error.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "launcher/sockets.h"
#include "support/benchmarks/precise_time.h"
#include "support/launcher/http_text.h"
#include "support/launcher/rove_record.h"
#include "support/processes/command_line_split.h"
#include "support/system/current_directory.h"
#include "support/system/environment.h"
#include "support/system/files.h"
#include "switches.h"

namespace {

constexpr int EXIT_USAGE = 2;
constexpr int EXIT_NO_LISTENER = 3;
constexpr std::size_t REQUEST_LIMIT = 16 * 1024;
constexpr DWORD RECEIVE_TIMEOUT_MS = 5000;
constexpr int REPLACE_ATTEMPTS = 100;
constexpr DWORD REPLACE_RETRY_MS = 10;
constexpr DWORD SIGNAL_POLL_MS = 10;

struct ServeOptions {
  std::wstring assets_dir;
  std::wstring address;
  std::uint16_t port = 0;
  std::wstring state_dir;
};

std::optional<std::uint16_t> port_of(std::wstring_view text) {
  const std::string digits = utf8_from_wide(text);
  std::uint16_t port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return port;
}

std::optional<ServeOptions> serve_options(const std::vector<std::wstring>& arguments) {
  if (arguments.size() < 3 || arguments[1] != L"serve") {
    return std::nullopt;
  }
  ServeOptions options;
  options.assets_dir = arguments[2];
  bool has_address = false;
  bool has_port = false;
  bool has_state_dir = false;
  for (std::size_t i = 3; i + 1 < arguments.size(); i += 2) {
    const std::wstring& value = arguments[i + 1];
    if (arguments[i] == L"--addr") {
      options.address = value;
      has_address = true;
    } else if (arguments[i] == L"--port") {
      const std::optional<std::uint16_t> port = port_of(value);
      if (!port) {
        return std::nullopt;
      }
      options.port = *port;
      has_port = true;
    } else if (arguments[i] == L"--state-dir") {
      options.state_dir = value;
      has_state_dir = true;
    } else {
      return std::nullopt;
    }
  }
  if (arguments.size() % 2 == 0 || !has_address || !has_port || !has_state_dir) {
    return std::nullopt;
  }
  return options;
}

std::optional<unsigned> environment_number(const wchar_t* name) {
  const std::optional<std::wstring> value = environment_variable(name);
  if (!value) {
    return std::nullopt;
  }
  const std::string digits = utf8_from_wide(*value);
  unsigned number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return number;
}

// A socket bound to the address and port, not yet listening.
UniqueSocket bound_socket(const ServeOptions& options) {
  const auto addresses = resolve_addresses(utf8_from_wide(options.address), options.port);
  if (!addresses || addresses->empty()) {
    return {};
  }
  const SocketAddress& address = addresses->front();
  UniqueSocket socket = open_tcp_socket(address.family());
  if (!socket || bind(socket.get(), address.get(), address.length) != 0) {
    return {};
  }
  return socket;
}

std::optional<std::uint16_t> local_port(const UniqueSocket& socket) {
  sockaddr_storage local{};
  int length = sizeof local;
  if (!socket || getsockname(socket.get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    return std::nullopt;
  }
  // IPv4 and IPv6 keep the port at the same place.
  return ntohs(reinterpret_cast<const sockaddr_in*>(&local)->sin_port);
}

// A reader that has the record open (without sharing deletion) keeps it from
// being replaced for the moment it reads; the move is tried again meanwhile.
// A move that never succeeds leaves the earlier record as it was.
void replace_file(const std::wstring& from, const std::wstring& to) {
  for (int attempt = 0; attempt < REPLACE_ATTEMPTS; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) {
      break;
    }
    Sleep(REPLACE_RETRY_MS);
  }
  DeleteFileW(from.c_str());
}

void write_record(const std::wstring& state_dir, const RoveRecord& record) {
  const std::wstring path = state_dir + L"\\" + std::wstring(ROVE_RECORD_NAME);
  const std::wstring temporary = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  if (write_file(temporary, format_rove_record(record))) {
    replace_file(temporary, path);
  }
}

struct Response {
  int status = 200;
  std::string reason = "OK";
  std::string content_type = "text/plain; charset=utf-8";
  std::string body;
};

Response error_response(int status, std::string reason) {
  Response response;
  response.status = status;
  response.body = std::to_string(status) + " " + reason + "\n";
  response.reason = std::move(reason);
  return response;
}

std::optional<std::string> percent_decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    unsigned value = 0;
    if (i + 3 > text.size()) {
      return std::nullopt;
    }
    const auto [end, error] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    if (error != std::errc() || end != text.data() + i + 3) {
      return std::nullopt;
    }
    decoded += static_cast<char>(value);
    i += 2;
  }
  return decoded;
}

bool is_device_name(std::wstring_view segment) {
  std::wstring stem(segment.substr(0, segment.find(L'.')));
  for (wchar_t& unit : stem) {
    unit = static_cast<wchar_t>(towupper(unit));
  }
  if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" || stem == L"CONOUT$") {
    return true;
  }
  return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) && stem[3] >= L'0' &&
         stem[3] <= L'9';
}

// A path segment that names an entry inside its directory and nothing else:
// no parent or current directory (Windows also drops trailing dots and
// spaces), no separator, drive or stream colon, and no device.
bool stays_inside(std::wstring_view segment) {
  return !segment.empty() && segment.back() != L'.' && segment.back() != L' ' &&
         segment.find_first_of(L"\\:") == std::wstring_view::npos && segment.find(L'\0') == std::wstring_view::npos &&
         !is_device_name(segment);
}

std::string content_type_of(std::wstring_view path) {
  struct Type {
    std::wstring_view extension;
    std::string_view type;
  };
  static constexpr Type TYPES[] = {
      {L".html", "text/html; charset=utf-8"},
      {L".css", "text/css; charset=utf-8"},
      {L".js", "text/javascript; charset=utf-8"},
      {L".json", "application/json"},
      {L".svg", "image/svg+xml"},
      {L".png", "image/png"},
      {L".txt", "text/plain; charset=utf-8"},
  };
  for (const Type& type : TYPES) {
    if (path.ends_with(type.extension)) {
      return std::string(type.type);
    }
  }
  return "application/octet-stream";
}

Response response_for(std::string_view target, const std::wstring& assets_dir) {
  target = target.substr(0, target.find_first_of("?#"));
  constexpr std::string_view ROOT = "/lum";
  if (target != ROOT && !target.starts_with("/lum/")) {
    return error_response(404, "Not Found");
  }
  std::string_view rest = target.substr(ROOT.size());
  if (!rest.empty()) {
    rest.remove_prefix(1);
  }
  const std::optional<std::string> decoded = percent_decoded(rest);
  if (!decoded) {
    return error_response(400, "Bad Request");
  }
  std::wstring relative = wide_from_utf8(*decoded);
  if (relative.empty() || relative.back() == L'/') {
    relative += L"index.html";
  }
  std::wstring path = assets_dir;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative.find(L'/', start);
    const std::wstring_view segment = std::wstring_view(relative).substr(start, slash - start);
    if (!stays_inside(segment)) {
      return error_response(403, "Forbidden");
    }
    path += L"\\";
    path += segment;
    if (slash == std::wstring::npos) {
      break;
    }
    start = slash + 1;
  }
  std::optional<std::string> contents = read_file(path);
  if (!contents) {
    return error_response(404, "Not Found");
  }
  Response response;
  response.content_type = content_type_of(path);
  response.body = std::move(*contents);
  return response;
}

void send_all(const UniqueSocket& socket, std::string_view data) {
  while (!data.empty()) {
    const int chunk = static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20));
    const int sent = send(socket.get(), data.data(), chunk, 0);
    if (sent <= 0) {
      return;
    }
    data.remove_prefix(static_cast<std::size_t>(sent));
  }
}

// Appends one request line to the log beside the record.
void log_request(const std::wstring& record_dir, std::string_view line) {
  const std::wstring path = record_dir + L"\\" + std::wstring(ROVE_REQUESTS_NAME);
  const UniqueFileHandle log(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!log) {
    return;
  }
  const std::string entry = std::string(line) + "\n";
  DWORD written = 0;
  WriteFile(log.get(), entry.data(), static_cast<DWORD>(entry.size()), &written, nullptr);
}

// Whether the request's head asks for HTML, as a browser's does (an Accept
// header naming text/html).
bool accepts_html(std::string_view head) {
  return ascii_lower_case(header_value(head, "Accept").value_or("")).find("text/html") != std::string::npos;
}

// Marks an HTML page as this server's for a browser: its process id at the
// end of the document's title, e.g. "<title>Home (rove 1234)</title>".
void mark_title_with_process_id(Response& response) {
  const std::size_t end = response.body.find("</title>");
  if (response.content_type.starts_with("text/html") && end != std::string::npos) {
    response.body.insert(end, " (rove " + std::to_string(GetCurrentProcessId()) + ")");
  }
}

void serve_connection(const UniqueSocket& connection, const std::wstring& assets_dir, const std::wstring& record_dir,
                      bool crash_on_request) {
  set_receive_timeout(connection.get(), RECEIVE_TIMEOUT_MS);
  std::string request;
  if (receive_http(connection.get(), request, REQUEST_LIMIT, has_whole_head) != 0 || !has_whole_head(request) ||
      request.size() > REQUEST_LIMIT) {
    return;
  }
  if (crash_on_request) {
    RaiseException(static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION), EXCEPTION_NONCONTINUABLE, 0, nullptr);
  }
  const std::string_view line = std::string_view(request).substr(0, request.find("\r\n"));
  log_request(record_dir, line);
  const std::size_t first_space = line.find(' ');
  const std::size_t second_space = line.find(' ', first_space + 1);
  Response response;
  bool head = false;
  if (first_space == std::string_view::npos || second_space == std::string_view::npos) {
    response = error_response(400, "Bad Request");
  } else {
    const std::string_view method = line.substr(0, first_space);
    head = method == "HEAD";
    response = method == "GET" || head
                   ? response_for(line.substr(first_space + 1, second_space - first_space - 1), assets_dir)
                   : error_response(405, "Method Not Allowed");
    if (response.status == 200 && accepts_html(request)) {
      mark_title_with_process_id(response);
    }
  }
  std::string reply = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason +
                      "\r\nContent-Type: " + response.content_type +
                      "\r\nContent-Length: " + std::to_string(response.body.size()) +
                      "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  if (!head) {
    reply += response.body;
  }
  send_all(connection, reply);
  shutdown(connection.get(), SD_SEND);
}

}  // namespace

int main() {
  const wchar_t* const command_line = GetCommandLineW();
  const std::vector<std::wstring> arguments = split_command_line(command_line);
  const std::optional<ServeOptions> options = serve_options(arguments);
  if (!options) {
    write_standard_error("usage: rove serve <assets_dir> --addr <address> --port <port> --state-dir <dir>\n");
    return EXIT_USAGE;
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  RoveRecord record;
  record.process_id = GetCurrentProcessId();
  record.command_line = command_line;
  record.arguments = arguments;
  record.webview2_folder = environment_variable(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
  record.current_directory = current_directory();
  record.startup_flags = startup.dwFlags;
  const std::wstring record_dir = environment_variable(ROVE_RECORD_DIR_VARIABLE).value_or(options->state_dir);

  if (const std::optional<unsigned> delay = environment_number(ROVE_BIND_DELAY_VARIABLE)) {
    write_record(record_dir, record);
    Sleep(*delay);
  }
  UniqueSocket listener = bound_socket(*options);
  record.bound_port = local_port(listener);
  write_record(record_dir, record);
  write_standard_error(rove_standin_start_line(record.process_id, record.bound_port.value_or(0)));

  if (const std::optional<unsigned> code = environment_number(ROVE_EXIT_AT_ONCE_VARIABLE)) {
    return static_cast<int>(*code);
  }
  if (const std::optional<unsigned> delay = environment_number(ROVE_LISTEN_DELAY_VARIABLE)) {
    Sleep(*delay);
  }
  if (const std::optional<std::wstring> signal = environment_variable(ROVE_LISTEN_AFTER_VARIABLE)) {
    while (GetFileAttributesW(signal->c_str()) == INVALID_FILE_ATTRIBUTES) {
      Sleep(SIGNAL_POLL_MS);
    }
  }
  if (!listener || listen(listener.get(), SOMAXCONN) != 0) {
    return EXIT_NO_LISTENER;
  }
  record.listening_since = precise_system_time();
  write_record(record_dir, record);
  const bool crash_on_request = environment_number(ROVE_CRASH_ON_REQUEST_VARIABLE) == 1u;
  for (;;) {
    const UniqueSocket connection(accept(listener.get(), nullptr, nullptr));
    if (!connection) {
      continue;
    }
    if (!record.first_connection_at) {
      record.first_connection_at = precise_system_time();
      write_record(record_dir, record);
    }
    serve_connection(connection, options->assets_dir, record_dir, crash_on_request);
  }
}
