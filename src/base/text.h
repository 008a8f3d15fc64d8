#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 text of wide text; an unpaired surrogate becomes U+FFFD.
std::string utf8_from_wide(std::wstring_view wide);

// Wide text of UTF-8 text; invalid sequences become U+FFFD.
std::wstring wide_from_utf8(std::string_view utf8);

// True when the text is well-formed UTF-16 (no unpaired surrogate).
bool is_valid_utf16(std::wstring_view wide);

// The text in double quotes with backslashes, double quotes and control
// characters escaped by a backslash, so it never spans lines. The wide form
// writes an unpaired surrogate as \u{d800}-style escape instead of losing it.
std::string quoted_text(std::string_view utf8);
std::string quoted_text(std::wstring_view wide);

enum class HexLetters { Lower, Upper };

// The hexadecimal digits of `value`, at least `min_digits` of them with
// zeros in front, in lower- or upper-case letters.
std::string hex_digits(std::uint32_t value, std::size_t min_digits, HexLetters letters);

// The system's message for an error code (Win32 code or HRESULT), as one
// line without the trailing line break; "unknown error" when it has none.
std::string system_message(DWORD code);

// "<system message> (os error <code>)", the way OS errors are reported.
std::string os_error_text(DWORD code);
