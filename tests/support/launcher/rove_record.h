#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the stand-in local server records about how it was started, written
// into its state directory before it listens, so that tests can check exactly
// what the launcher passed; written again with the moment it began to listen
// once listen() has succeeded, and with the moment of its first connection
// once it has accepted one.
struct RoveRecord {
  DWORD process_id = 0;
  std::wstring command_line;                    // as GetCommandLineW gives it
  std::vector<std::wstring> arguments;          // as CommandLineToArgvW splits it
  std::optional<std::wstring> webview2_folder;  // the inherited variable
  std::wstring current_directory;
  DWORD startup_flags = 0;                  // of the startup information it got
  std::optional<std::uint16_t> bound_port;  // none when the bind failed
  // When listen() succeeded, as GetSystemTimePreciseAsFileTime gives it
  // (100 ns units since 1601, UTC); none before that.
  std::optional<std::uint64_t> listening_since;
  // When it accepted its first connection, on the same clock; none before.
  std::optional<std::uint64_t> first_connection_at;
};

// The record's file name inside the state directory.
inline constexpr std::wstring_view ROVE_RECORD_NAME = L"rove-standin-record.txt";

// The file beside the record to which the stand-in appends the request line
// of every request it receives ("GET /lum HTTP/1.1"), one per line.
inline constexpr std::wstring_view ROVE_REQUESTS_NAME = L"rove-standin-requests.txt";

// The one line the stand-in writes to its standard error stream once it has
// written its record: the launcher's standard error receives it too, since
// the server inherits that stream.
std::string rove_standin_start_line(DWORD process_id, std::uint16_t bound_port);

// One "key=value" line per field, UTF-8. A wide value that is not valid
// UTF-16 or holds a control character is written as "key:hex=" and four hex
// digits per 16-bit unit instead, so every value comes back unit for unit.
std::string format_rove_record(const RoveRecord& record);

// The record of format_rove_record; none when the text is not one.
std::optional<RoveRecord> parse_rove_record(std::string_view text);
