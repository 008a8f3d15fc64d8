#include <gtest/gtest.h>

#include "base/text.h"
#include "support/system/system_description.h"

TEST(Quoting, EscapesBackslashesQuotesAndControlCharacters) {
  struct Case {
    std::wstring_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      {L"", R"("")"},
      {L"C:\\Apps\\L\\webview2", R"("C:\\Apps\\L\\webview2")"},
      {L"say \"hi\"", R"("say \"hi\"")"},
      {L"a\nb\rc\td", R"("a\nb\rc\td")"},
      {std::wstring_view(L"nul\0here", 8), R"("nul\0here")"},
      {L"bell\x07"
       L"del\x7F",
       R"("bell\u{7}del\u{7f}")"},
      {L"c1\x80"
       L"nel\x85"
       L"csi\x9B"
       L"apc\x9F"
       L"nbsp\xA0",
       "\"c1\\u{80}nel\\u{85}csi\\u{9b}apc\\u{9f}nbsp\xC2\xA0\""},
      {L"fen\u00EAtre \u4E2D", "\"fen\xC3\xAAtre \xE4\xB8\xAD\""},
      {L"pair \xD83D\xDE00", "\"pair \xF0\x9F\x98\x80\""},
      {L"lone \xD800 high", R"("lone \u{d800} high")"},
      {L"lone \xDC01", R"("lone \u{dc01}")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoted_text(c.input), c.expected) << c.expected;
  }
}

TEST(Quoting, NarrowTextKeepsNonAsciiAndEscapesTheRest) {
  struct Case {
    std::string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      {"L\xC3\xA4uft \"gut\"\\\n", "\"L\xC3\xA4uft \\\"gut\\\"\\\\\\n\""},
      // C1 controls are two bytes, C2 80 to C2 9F; C2 A0 (no-break space)
      // is none, and neither is a lone 0x85 or one after another lead byte.
      {"c1\xC2\x80nel\xC2\x85"
       "apc\xC2\x9F",
       R"("c1\u{80}nel\u{85}apc\u{9f}")"},
      {"nbsp\xC2\xA0 lone\x85 other\xC3\x85 end\xC2", "\"nbsp\xC2\xA0 lone\x85 other\xC3\x85 end\xC2\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quoted_text(c.input), c.expected) << c.expected;
  }
}

TEST(Utf16, ValidityAndLossyConversion) {
  EXPECT_TRUE(is_valid_utf16(L"plain"));
  EXPECT_TRUE(is_valid_utf16(L"\xD83D\xDE00"));
  // A high surrogate with nothing after it and a low one with nothing before it are both invalid;
  // the pair above is valid.
  EXPECT_FALSE(is_valid_utf16(L"a\xD800"));
  EXPECT_FALSE(is_valid_utf16(L"\xDC00z"));
  // The lone surrogate becomes U+FFFD, which is EF BF BD in UTF-8, and the text around it
  // survives.
  EXPECT_EQ(utf8_from_wide(L"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(wide_from_utf8("fen\xC3\xAAtre"), L"fen\u00EAtre");
}

TEST(SystemMessage, IsOneLineWithTheCode) {
  const std::string text = os_error_text(ERROR_ACCESS_DENIED);
  EXPECT_TRUE(text.ends_with(" (os error 5)")) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_GT(text.size(), std::string_view(" (os error 5)").size());
  for (const DWORD code : {DWORD{ERROR_ACCESS_DENIED}, DWORD{ERROR_INVALID_PARAMETER}, DWORD{ERROR_FILE_NOT_FOUND}}) {
    EXPECT_EQ(os_error_text(code), expected_os_error_text(code)) << "the system's own description";
  }
}

// The digit count is a minimum, not a width: 0xffffffff with 2 still gives eight digits, while
// 0x2a with 8 is padded to 0000002A. Zero gives at least one digit.
TEST(HexDigits, WritesAtLeastTheAskedDigitsInTheAskedCase) {
  struct Case {
    std::uint32_t value;
    std::size_t min_digits;
    HexLetters letters;
    std::string_view expected;
  };
  const Case cases[] = {
      {0, 1, HexLetters::Lower, "0"},
      {0, 8, HexLetters::Upper, "00000000"},
      {0xabc, 1, HexLetters::Lower, "abc"},
      {0xabc, 1, HexLetters::Upper, "ABC"},
      {0x2a, 8, HexLetters::Upper, "0000002A"},
      {0x80070057, 8, HexLetters::Upper, "80070057"},
      {0xffffffff, 2, HexLetters::Lower, "ffffffff"},
      {0x10, 1, HexLetters::Lower, "10"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex_digits(c.value, c.min_digits, c.letters), c.expected) << c.value;
  }
}
