/*
 * Checks that a RoveRecord survives being written as text and parsed back, and that the parser
 * refuses malformed text. The first test sends one record with every field set and one with only
 * two set through format_rove_record and parse_rove_record, then looks at the text itself. The
 * second feeds the parser texts it must refuse.
 */
#include <gtest/gtest.h>

#include "support/launcher/rove_record.h"

TEST(RoveRecord, KeepsEveryValueUnitForUnit) {
  RoveRecord full;
  full.process_id = 4242;
  full.command_line = L"\"C:\\Apps\\My L\\rove.exe\" serve \"C:\\Apps\\My L\\assets\"";
  // The values cover non-ASCII text, an empty argument, a lone surrogate, which has no valid UTF-8
  // form, and a newline, which would end a line of the format early if written as it is.
  full.arguments = {L"C:\\Apps\\My L\\rove.exe", L"Приложение ☃", L"", L"lone\xD800", L"line\nbreak"};
  full.webview2_folder = L"C:\\Apps\\My L\\webview2";
  full.current_directory = L"C:\\Work";
  full.startup_flags = STARTF_USESTDHANDLES;
  full.bound_port = 8730;
  full.listening_since = 133'000'000'000'000'000ULL;
  full.first_connection_at = 0xFFFF'FFFF'FFFF'FFFFULL;
  RoveRecord bare;
  bare.process_id = 1;
  bare.command_line = L"rove";
  for (const RoveRecord& record : {full, bare}) {
    const std::string text = format_rove_record(record);
    const std::optional<RoveRecord> parsed = parse_rove_record(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    EXPECT_EQ(parsed->process_id, record.process_id);
    EXPECT_EQ(parsed->command_line, record.command_line);
    EXPECT_EQ(parsed->arguments, record.arguments);
    EXPECT_EQ(parsed->webview2_folder, record.webview2_folder);
    EXPECT_EQ(parsed->current_directory, record.current_directory);
    EXPECT_EQ(parsed->startup_flags, record.startup_flags);
    EXPECT_EQ(parsed->bound_port, record.bound_port);
    EXPECT_EQ(parsed->listening_since, record.listening_since);
    EXPECT_EQ(parsed->first_connection_at, record.first_connection_at);
  }
  const std::string text = format_rove_record(full);
  EXPECT_NE(text.find("argument=Приложение ☃\n"), std::string::npos) << "readable values stay readable";
  // Each UTF-16 unit becomes four hex digits: l is 006c and the lone surrogate is d800.
  EXPECT_NE(text.find("argument:hex=006c006f006e0065d800\n"), std::string::npos) << text;
}

TEST(RoveRecord, RejectsWhatIsNotARecord) {
  // Several are near misses: the fourth lacks only its final newline, 70000 is above the highest
  // port, 65535, and 18446744073709551616 is 2^64, one more than 64 bits hold.
  const std::string_view texts[] = {
      "",
      "pid=1\n",
      "pid=x\ncommand_line=rove\n",
      "pid=1\ncommand_line=rove",
      "pid=1\ncommand_line=rove\nunknown=1\n",
      "pid=1\ncommand_line:hex=00\n",
      "pid=1\ncommand_line=rove\nbound_port=70000\n",
      "pid=1\ncommand_line=rove\nlistening_since=\n",
      "pid=1\ncommand_line=rove\nlistening_since=-1\n",
      "pid=1\ncommand_line=rove\nlistening_since=18446744073709551616\n",
      "pid=1\ncommand_line=rove\nfirst_connection_at=1x\n",
  };
  for (const std::string_view text : texts) {
    EXPECT_FALSE(parse_rove_record(text).has_value()) << text;
  }
}
