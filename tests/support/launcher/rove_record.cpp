/*
 * Writes a RoveRecord as text and reads it back. format_rove_record sends each field through
 * append_number or append_wide, which picks plain UTF-8 or hex digits; parse_rove_record cuts the
 * text into lines, undoes that choice by the key's suffix and then goes by the bare key. Both
 * directions spell out the same key names, so a key changed in one must change in the other.
 * Parsing is strict: one unknown key or malformed value rejects the whole text.
 */
#include "support/launcher/rove_record.h"

#include <charconv>

#include "base/text.h"

namespace {

constexpr std::string_view HEX_SUFFIX = ":hex";

// Control characters are refused because a line feed inside a value would end its line early for
// the parser.
bool readable_as_utf8(std::wstring_view value) {
  if (!is_valid_utf16(value)) {
    return false;
  }
  for (const wchar_t unit : value) {
    if (unit < 0x20 || unit == 0x7F) {
      return false;
    }
  }
  return true;
}

void append_wide(std::string& text, std::string_view key, std::wstring_view value) {
  if (readable_as_utf8(value)) {
    text.append(key).append("=").append(utf8_from_wide(value)).append("\n");
    return;
  }
  static constexpr char DIGITS[] = "0123456789abcdef";
  text.append(key).append(HEX_SUFFIX).append("=");
  for (const wchar_t unit : value) {
    const auto bits = static_cast<unsigned>(unit);
    // The highest four bits come first, so a line feed (0x000A) becomes "000a", the order
    // units_of_hex reads.
    for (int shift = 12; shift >= 0; shift -= 4) {
      text += DIGITS[(bits >> shift) & 0xF];
    }
  }
  text += "\n";
}

void append_number(std::string& text, std::string_view key, std::uint64_t number) {
  text.append(key).append("=").append(std::to_string(number)).append("\n");
}

std::optional<std::wstring> units_of_hex(std::string_view hex) {
  if (hex.size() % 4 != 0) {
    return std::nullopt;
  }
  std::wstring value;
  for (std::size_t at = 0; at < hex.size(); at += 4) {
    unsigned unit = 0;
    const auto [end, error] = std::from_chars(hex.data() + at, hex.data() + at + 4, unit, 16);
    // from_chars stops without an error at the first character that is no digit: "00g1" would pass
    // as 0 if the end were not checked too.
    if (error != std::errc() || end != hex.data() + at + 4) {
      return std::nullopt;
    }
    value += static_cast<wchar_t>(unit);
  }
  return value;
}

// The whole text must be one number that fits the type: for std::uint16_t, "70000", "80x" and an
// empty text all give none.
template <typename Number>
std::optional<Number> number_of(std::string_view text) {
  Number number{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

std::string format_rove_record(const RoveRecord& record) {
  std::string text;
  append_number(text, "pid", record.process_id);
  append_wide(text, "command_line", record.command_line);
  for (const std::wstring& argument : record.arguments) {
    append_wide(text, "argument", argument);
  }
  // A variable that was not set leaves no line, while one set to an empty value still gets its
  // line, so the two stay distinct.
  if (record.webview2_folder) {
    append_wide(text, "webview2_folder", *record.webview2_folder);
  }
  append_wide(text, "current_directory", record.current_directory);
  append_number(text, "startup_flags", record.startup_flags);
  if (record.bound_port) {
    append_number(text, "bound_port", *record.bound_port);
  }
  if (record.listening_since) {
    append_number(text, "listening_since", *record.listening_since);
  }
  if (record.first_connection_at) {
    append_number(text, "first_connection_at", *record.first_connection_at);
  }
  return text;
}

std::optional<RoveRecord> parse_rove_record(std::string_view text) {
  RoveRecord record;
  bool has_pid = false;
  bool has_command_line = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Every line needs its line feed, so a text cut off in the middle of a line is rejected.
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + 1);
    // The first equals sign divides the line, so a value may hold more of them: "argument=--a=b"
    // has the value "--a=b".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return std::nullopt;
    }
    std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    std::optional<std::wstring> wide;
    if (key.ends_with(HEX_SUFFIX)) {
      key.remove_suffix(HEX_SUFFIX.size());
      wide = units_of_hex(value);
    } else {
      wide = wide_from_utf8(value);
    }
    if (key == "pid") {
      const auto pid = number_of<DWORD>(value);
      if (!pid) {
        return std::nullopt;
      }
      record.process_id = *pid;
      has_pid = true;
    } else if (key == "startup_flags") {
      const auto flags = number_of<DWORD>(value);
      if (!flags) {
        return std::nullopt;
      }
      record.startup_flags = *flags;
    } else if (key == "bound_port") {
      record.bound_port = number_of<std::uint16_t>(value);
      if (!record.bound_port) {
        return std::nullopt;
      }
    } else if (key == "listening_since") {
      record.listening_since = number_of<std::uint64_t>(value);
      if (!record.listening_since) {
        return std::nullopt;
      }
    } else if (key == "first_connection_at") {
      record.first_connection_at = number_of<std::uint64_t>(value);
      if (!record.first_connection_at) {
        return std::nullopt;
      }
    } else if (!wide) {
      // The number keys above read `value` themselves and ignore a failed conversion; the text
      // keys below dereference `wide`, so this test must stand between them.
      return std::nullopt;
    } else if (key == "command_line") {
      record.command_line = *wide;
      has_command_line = true;
    } else if (key == "argument") {
      // Repeated lines add up here, in the order written; for the other keys a later line replaces
      // an earlier one.
      record.arguments.push_back(*wide);
    } else if (key == "webview2_folder") {
      record.webview2_folder = *wide;
    } else if (key == "current_directory") {
      record.current_directory = *wide;
    } else {
      return std::nullopt;
    }
  }
  // Only these two keys are required, so an empty text gives none; other fields without a line
  // keep their defaults.
  if (!has_pid || !has_command_line) {
    return std::nullopt;
  }
  return record;
}

std::string rove_standin_start_line(DWORD process_id, std::uint16_t bound_port) {
  return "rove stand-in " + std::to_string(process_id) + " starting on port " + std::to_string(bound_port) + "\n";
}
