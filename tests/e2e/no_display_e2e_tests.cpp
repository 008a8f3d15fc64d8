// Runs without an X display (see CMakeLists.txt): the launcher inherits that,
// and the system refuses it a top-level window.
#include <gtest/gtest.h>

#include <regex>

#include "launcher/text.h"
#include "support/installation.h"
#include "support/online_service.h"

namespace {

constexpr DWORD EXIT_WAIT_MS = 30000;
constexpr DWORD STATUS_FAST_FAIL = 0xC0000409;

}  // namespace

TEST(WindowCreation, AWindowTheSystemRefusesIsAFatalStopNamingTheWindow) {
  ASSERT_EQ(GetEnvironmentVariableW(L"DISPLAY", nullptr, 0), 0u) << "this test must run without an X display";
  const OnlineServiceStandIn service;
  ASSERT_TRUE(service.listening()) << service.failure();
  const Installation installation;
  ASSERT_TRUE(installation.ready());
  ChildProcess launcher(installation.launcher_options());
  ASSERT_TRUE(launcher.started());
  const std::optional<DWORD> status = launcher.wait_for_exit(EXIT_WAIT_MS);
  ASSERT_TRUE(status) << "the launcher is still running";
  EXPECT_EQ(*status, STATUS_FAST_FAIL);
  const std::string report = launcher.error_text();
  const std::regex shape(
      "\nthread 'main' \\([0-9]+\\) panicked at src/main\\.cpp:[0-9]+:[0-9]+:\n"
      "fen\xC3\xAAtre: OsError \\{ line: [0-9]+, file: \"src/window/main_window\\.cpp\", "
      "error: WindowsError \\{ code: [0-9]+, message: \"[^\n]*\" \\} \\}\n"
      "note: [^\n]+\n");
  EXPECT_TRUE(std::regex_match(report, shape)) << report;
}
