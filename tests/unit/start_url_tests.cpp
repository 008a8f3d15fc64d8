#include <gtest/gtest.h>

#include "launcher/start_url.h"

TEST(StartUrl, OnlineFormNamesNoPort) {
  EXPECT_EQ(online_start_url("app.example.test"), "https://app.example.test/home");
  EXPECT_EQ(online_start_url("localhost"), "https://localhost/home");
}

TEST(StartUrl, LocalFormWritesThePortInPlainDecimal) {
  struct Case {
    std::uint16_t port;
    std::string_view url;
  };
  // The rows run from one digit to 65535, the largest 16-bit value, to show neither padding nor
  // grouping.
  const Case cases[] = {
      {8730, "http://127.0.0.1:8730/lum"},
      {1024, "http://127.0.0.1:1024/lum"},
      {1, "http://127.0.0.1:1/lum"},
      {65535, "http://127.0.0.1:65535/lum"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(local_start_url(c.port), c.url);
  }
}
