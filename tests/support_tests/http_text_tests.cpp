/*
 * Checks how HTTP text is taken apart: a response into status, head and body, and a head into its
 * fields. Malformed or incomplete text must give none, which differs from an empty body or an
 * empty field.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "support/launcher/http_text.h"

TEST(HttpText, AResponseSplitsIntoStatusHeadAndBodyOnlyWhenWellFormed) {
  struct Case {
    std::string_view response;
    std::optional<int> status;  // none: refused
    std::string_view head;
    std::string_view body;
  };
  // The head ends before the blank line, without its last line end. The refused rows include
  // another form of version, a status that is not all digits and a missing space before the
  // status.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<p>", 200, "HTTP/1.1 200 OK\r\nContent-Type: text/html",
       "<p>"},
      {"HTTP/1.0 404 Not Found\r\n\r\n", 404, "HTTP/1.0 404 Not Found", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n", std::nullopt, "", ""},  // the head has not all come
      {"HTTP/2 200 OK\r\n\r\n", std::nullopt, "", ""},
      {"HTTP/1.1 20x OK\r\n\r\n", std::nullopt, "", ""},
      {"HTTP/1.1200 OK\r\n\r\n", std::nullopt, "", ""},
      {"", std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.response));
    const std::optional<ResponseParts> parts = response_parts(c.response);
    EXPECT_EQ(parts.has_value(), c.status.has_value());
    // A mismatch is already reported above; this keeps a failing row from reading an empty
    // optional.
    if (parts && c.status) {
      EXPECT_EQ(parts->status, *c.status);
      EXPECT_EQ(parts->head, c.head);
      EXPECT_EQ(parts->body, c.body);
    }
  }
}

TEST(HttpText, AHeaderFieldIsFoundByItsNameInAnyCase) {
  // Spaces after the colon are not part of the value. X-Accept-Not contains "Accept", so a search
  // for a part of a name could find the wrong field.
  constexpr std::string_view HEAD =
      "GET / HTTP/1.1\r\nHost: 127.0.0.1:80\r\nACCEPT:   text/html,*/*\r\nX-Empty:\r\nX-Accept-Not: no";
  EXPECT_EQ(header_value(HEAD, "Accept"), "text/html,*/*");
  EXPECT_EQ(header_value(HEAD, "host"), "127.0.0.1:80");
  EXPECT_EQ(header_value(HEAD, "X-Empty"), "");
  EXPECT_EQ(header_value(HEAD, "X-Accept-Not"), "no") << "the last field, without a line end";
  EXPECT_EQ(header_value(HEAD, "Content-Type"), std::nullopt);
  EXPECT_EQ(header_value(HEAD, "GET / HTTP/1.1"), std::nullopt) << "the start line is no field";
  EXPECT_EQ(ascii_lower_case("Text/HTML; Q=0.8"), "text/html; q=0.8");
}
