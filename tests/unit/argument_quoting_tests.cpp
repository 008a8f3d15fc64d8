/*
 * Checks the quoting of single arguments and the composing of whole command lines by splitting the
 * results again and comparing the tokens. Fixed cases pin the exact text written, and random
 * tokens then test the round trip on a large scale. The program name follows rules of its own,
 * without escapes, so it is tested apart from the arguments.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <random>

#include "base/argument_quoting.h"
#include "base/text.h"
#include "support/processes/command_line_split.h"

namespace {

// The command line as the standard Windows argument parsing splits it.
std::vector<std::wstring> split(const std::wstring& command_line) { return split_command_line(command_line.c_str()); }

// Quotes each token for the failure messages, so that empty tokens and blanks can be told apart.
std::string printable(const std::vector<std::wstring>& tokens) {
  std::string text;
  for (const std::wstring& token : tokens) {
    text += quoted_text(std::wstring_view(token)) + " ";
  }
  return text;
}

}  // namespace

TEST(QuotedArgument, WritesTrickyTokensSoTheyReadBack) {
  struct Case {
    std::wstring_view token;
    std::wstring_view written;
  };
  const Case cases[] = {
      {L"serve", L"serve"},
      {L"", L"\"\""},
      {L"C:\\Program Files\\L\\assets", L"\"C:\\Program Files\\L\\assets\""},
      {L"tab\there", L"\"tab\there\""},
      {L"a\"b", L"a\\\"b"},
      {L"a\\\"b", L"a\\\\\\\"b"},
      {L"a\\\\\"b", L"a\\\\\\\\\\\"b"},
      {L"\"", L"\\\""},
      {L"C:\\dir\\", L"C:\\dir\\"},
      {L"C:\\my dir\\", L"\"C:\\my dir\\\\\""},
      {L"C:\\my dir\\\\", L"\"C:\\my dir\\\\\\\\\""},
      {L"a\\b\\c", L"a\\b\\c"},
      {L"\\\\server\\share", L"\\\\server\\share"},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"Приложение ☃", L"\"Приложение ☃\""},
      {L"日本語", L"日本語"},
      {L"\xD83D\xDE00 emoji", L"\"\xD83D\xDE00 emoji\""},
      {L"lone\xD800surrogate", L"lone\xD800surrogate"},
      {L"new\nline", L"new\nline"},
  };
  for (const Case& c : cases) {
    const std::wstring written = quoted_argument(c.token);
    EXPECT_EQ(written, c.written) << quoted_text(c.token);
    // A program name goes first because the first token is split by other rules; the token under
    // test is then parsed[1].
    const std::vector<std::wstring> parsed = split(L"\"C:\\rove.exe\" " + written);
    ASSERT_EQ(parsed.size(), 2u) << quoted_text(c.token) << " read back as " << printable(parsed);
    EXPECT_EQ(parsed[1], c.token) << quoted_text(c.token);
  }
}

TEST(ComposeCommandLine, QuotesTheProgramWithoutEscapingAndSeparatesBySingleSpaces) {
  const std::vector<std::wstring> arguments = {
      L"serve",       L"C:\\Apps\\My L\\assets", L"--addr", L"127.0.0.1", L"--port", L"8730",
      L"--state-dir", L"C:\\Data\\state"};
  const std::optional<std::wstring> line = compose_command_line(L"C:\\Apps\\My L\\rove.exe", arguments);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(*line,
            L"\"C:\\Apps\\My L\\rove.exe\" serve \"C:\\Apps\\My L\\assets\" --addr 127.0.0.1 --port 8730 "
            L"--state-dir C:\\Data\\state");
  // A program name ending in a backslash is not escaped: the parsing of the
  // program name knows no escapes either.
  const std::optional<std::wstring> odd = compose_command_line(L".\\dir\\", arguments);
  ASSERT_TRUE(odd.has_value());
  EXPECT_TRUE(odd->starts_with(L"\".\\dir\\\" serve ")) << utf8_from_wide(*odd);
  EXPECT_EQ(split(*odd).front(), L".\\dir\\");
}

TEST(ComposeCommandLine, GivesNoneForANulInAnyToken) {
  using namespace std::string_literals;
  const std::vector<std::wstring> clean = {L"serve", L"C:\\L\\assets", L"--addr",      L"127.0.0.1", L"--port",
                                           L"1",     L"--state-dir",   L"C:\\D\\state"};
  // The s suffix keeps the text after the NUL; a plain literal would be cut off there on
  // conversion to a string.
  EXPECT_FALSE(compose_command_line(L"C:\\L\\ro\0ve.exe"s, clean).has_value());
  // Each argument in turn gets a NUL at its end, so a check that passes over one position fails
  // with that index.
  for (std::size_t i = 0; i < clean.size(); ++i) {
    std::vector<std::wstring> arguments = clean;
    arguments[i] += L'\0';
    EXPECT_FALSE(compose_command_line(L"C:\\L\\rove.exe", arguments).has_value()) << i;
  }
  // The same tokens without a NUL compose, so the refusals above come from the NUL alone.
  EXPECT_TRUE(compose_command_line(L"C:\\L\\rove.exe", clean).has_value());
}

TEST(ComposeCommandLine, RoundTripsRandomTokensThroughTheSystemParsing) {
  // Units that matter to the parsing, plus ordinary and non-ASCII text.
  const std::wstring alphabet = {L'a', L'Z', L' ', L'\t',     L'"',      L'\\',     L'\\', L'\\', L'\n',
                                 L'é', L'ж', L'☃', L'\xD83D', L'\xDE00', L'\xDC00', L'.',  L':',  L'/'};
  // The fixed seed repeats the same sequence of engine values in each run. A backslash fills 3 of
  // the 18 places in the alphabet, which makes runs of them, also before quotes, frequent.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> length(0, 12);
  // Draws 0 to 12 units, so empty tokens occur too. A double quote drawn for a program is dropped,
  // which leaves that token shorter than the length drawn.
  const auto random_token = [&](bool program) {
    std::wstring token;
    for (int n = length(random); n > 0; --n) {
      const wchar_t unit = alphabet[pick(random)];
      // A program name cannot hold a double quote: it is never escaped.
      if (!program || unit != L'"') {
        token += unit;
      }
    }
    return token;
  };
  // 9 tokens a line: over twenty thousand tokens in all.
  constexpr int LINES = 2500;
  for (int line = 0; line < LINES; ++line) {
    const std::wstring program = random_token(true);
    std::vector<std::wstring> arguments(8);
    for (std::wstring& argument : arguments) {
      argument = random_token(false);
    }
    const std::optional<std::wstring> composed = compose_command_line(program, arguments);
    ASSERT_TRUE(composed.has_value());
    std::vector<std::wstring> expected = {program};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    const std::vector<std::wstring> parsed = split(*composed);
    ASSERT_EQ(parsed, expected) << "composed " << quoted_text(std::wstring_view(*composed)) << "\nexpected "
                                << printable(expected) << "\nparsed " << printable(parsed);
  }
}
