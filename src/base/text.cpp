#include "base/text.h"

#include <cwchar>

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

bool is_high_surrogate(wchar_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(wchar_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls `visit(code_point, is_unpaired_surrogate)` for each code point.
template <typename Visit>
void for_each_code_point(std::wstring_view wide, Visit visit) {
  // A high surrogate at the end, or before anything but a low one, is visited alone; the unit
  // after it is then decoded afresh in the next round.
  for (size_t i = 0; i < wide.size(); ++i) {
    const wchar_t unit = wide[i];
    if (is_high_surrogate(unit) && i + 1 < wide.size() && is_low_surrogate(wide[i + 1])) {
      const char32_t high = static_cast<char32_t>(unit - 0xD800);
      const char32_t low = static_cast<char32_t>(wide[i + 1] - 0xDC00);
      // D83D DE00 gives high 0x3D and low 0x200, so 0x10000 + 0xF400 + 0x200 = U+1F600. The second
      // unit is skipped below, or it would be visited again as unpaired.
      visit(0x10000 + (high << 10) + low, false);
      ++i;
    } else {
      visit(static_cast<char32_t>(unit), is_high_surrogate(unit) || is_low_surrogate(unit));
    }
  }
}

// Expects no surrogate: it would come out as three bytes that are not valid UTF-8, so callers
// replace or escape those first. U+20AC takes the three-byte branch and gives E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void append_hex_escape(std::string& out, char32_t cp) { out += "\\u{" + hex_digits(cp, 1, HexLetters::Lower) + "}"; }

// Appends one code point of quoted text; true when it was escaped.
bool append_escaped_ascii(std::string& out, char32_t cp) {
  switch (cp) {
    case U'\\':
      out += "\\\\";
      return true;
    case U'"':
      out += "\\\"";
      return true;
    case U'\n':
      out += "\\n";
      return true;
    case U'\r':
      out += "\\r";
      return true;
    case U'\t':
      out += "\\t";
      return true;
    case U'\0':
      out += "\\0";
      return true;
    default:
      break;
  }
  if (cp < 0x20 || cp == 0x7F) {
    append_hex_escape(out, cp);
    return true;
  }
  return false;
}

// The C1 control characters, U+0080 to U+009F (NEL among them).
bool is_c1_control(char32_t cp) { return cp >= 0x80 && cp <= 0x9F; }

// The first byte of a C1 control character's UTF-8 form (C2 80 to C2 9F),
// whose second byte is its code point.
constexpr unsigned char C1_LEAD_BYTE = 0xC2;

}  // namespace

std::string utf8_from_wide(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for_each_code_point(wide,
                      [&](char32_t cp, bool unpaired) { append_utf8(out, unpaired ? REPLACEMENT_CHARACTER : cp); });
  return out;
}

std::wstring wide_from_utf8(std::string_view utf8) {
  // MultiByteToWideChar treats an input length of zero as an error, so empty text is answered
  // here.
  if (utf8.empty()) {
    return {};
  }
  const int input_length = static_cast<int>(utf8.size());
  // The first call only measures. Because the input length is explicit, no terminating null is
  // counted or written, and nulls inside the text are converted like other characters.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), input_length, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  static_cast<void>(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), input_length, wide.data(), length));
  return wide;
}

bool is_valid_utf16(std::wstring_view wide) {
  bool valid = true;
  for_each_code_point(wide, [&](char32_t, bool unpaired) { valid = valid && !unpaired; });
  return valid;
}

std::string quoted_text(std::string_view utf8) {
  std::string out = "\"";
  for (size_t index = 0; index < utf8.size(); ++index) {
    const auto unit = static_cast<unsigned char>(utf8[index]);
    // Zero stands in for a missing next byte; it is outside the C1 range, so a C2 at the very end
    // is copied as it is.
    const char32_t next = index + 1 < utf8.size() ? static_cast<unsigned char>(utf8[index + 1]) : 0U;
    if (unit == C1_LEAD_BYTE && is_c1_control(next)) {
      append_hex_escape(out, next);
      ++index;
    } else if (!append_escaped_ascii(out, unit)) {
      out += utf8[index];
    }
  }
  return out + "\"";
}

std::string quoted_text(std::wstring_view wide) {
  std::string out = "\"";
  for_each_code_point(wide, [&](char32_t cp, bool unpaired) {
    if (unpaired || is_c1_control(cp)) {
      append_hex_escape(out, cp);
    } else if (!append_escaped_ascii(out, cp)) {
      append_utf8(out, cp);
    }
  });
  return out + "\"";
}

std::string hex_digits(std::uint32_t value, std::size_t min_digits, HexLetters letters) {
  const char* const digits = letters == HexLetters::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string text;
  // Digits are added from the lowest upwards, each in front. The body runs at least once, so 0
  // gives "0" even with min_digits 0; 0x1F with min_digits 4 gives "001f" in lower case.
  do {
    text.insert(text.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0 || text.size() < min_digits);
  return text;
}

std::string system_message(DWORD code) {
  wchar_t buffer[512];
  // Without the ignore-inserts flag, a message holding %1 would look for arguments that are not
  // passed. On failure the length is 0, so the view below is empty and the unfilled buffer is not
  // read.
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                                      buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
  std::wstring_view message(buffer, length);
  while (!message.empty() && std::wcschr(L" \t\r\n", message.back()) != nullptr) {
    message.remove_suffix(1);
  }
  return message.empty() ? std::string("unknown error") : utf8_from_wide(message);
}

std::string os_error_text(DWORD code) { return system_message(code) + " (os error " + std::to_string(code) + ")"; }
