#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <vector>

#include "support/processes/child_process.h"
#include "support/system/test_constants.h"

namespace {

struct Outcome {
  std::optional<DWORD> status;
  std::string error_text;
};

Outcome run_toolkit_child(const std::wstring& arguments) {
  ChildOptions options;
  options.program = build_directory() + L"\\toolkit_child.exe";
  options.arguments = arguments;
  ChildProcess child(options);
  EXPECT_TRUE(child.started());
  Outcome outcome;
  outcome.status = child.wait_for_exit(START_WAIT_MS);
  if (outcome.status) {
    outcome.error_text = child.error_text();
  }
  return outcome;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

TEST(EventLoop, DeliversAHeldCloseRequestRightAfterStartAndExitsWithTheRequestedCode) {
  for (const int code : {0, 7}) {
    const Outcome outcome = run_toolkit_child(L"held-close " + std::to_wstring(code));
    ASSERT_EQ(outcome.status, static_cast<DWORD>(code)) << outcome.error_text;
    const std::vector<std::string> lines = lines_of(outcome.error_text);
    ASSERT_GE(lines.size(), 6u) << outcome.error_text;
    // Nothing reached a handler while the window's messages were pumped
    // before the loop ran; the close request made then comes right after
    // the start, before any event of the loop's own.
    EXPECT_EQ(lines[0], "pumped");
    EXPECT_EQ(lines[1], "LoopStarted");
    const auto close = std::find(lines.begin(), lines.end(), "CloseRequested");
    ASSERT_NE(close, lines.end()) << outcome.error_text;
    EXPECT_EQ(std::find(lines.begin() + 2, close, "BatchEnded"), close)
        << "the held events come before the first batch ends\n"
        << outcome.error_text;
    // The handler asks to wait on every later call; the exit stays, and the
    // loop ends after the batch.
    const std::vector<std::string> after_close(close + 1, lines.end());
    const std::vector<std::string> expected_end = {"BatchEnded", "LoopDestroyed", "handler released",
                                                   "exit handler ran"};
    EXPECT_EQ(after_close, expected_end) << outcome.error_text;
  }
}

TEST(EventLoop, CreatingItOnAnotherThreadIsAFatalStop) {
  const Outcome outcome = run_toolkit_child(L"other-thread");
  EXPECT_EQ(outcome.status, STATUS_FAST_FAIL);
  const std::regex shape(
      "\nthread '<unknown>' \\([0-9]+\\) panicked at src/window/toolkit/event_loop\\.cpp:[0-9]+:[0-9]+:\n"
      "the event loop can only be created on the main thread\n"
      "note: [^\n]+\n");
  EXPECT_TRUE(std::regex_match(outcome.error_text, shape)) << outcome.error_text;
}
