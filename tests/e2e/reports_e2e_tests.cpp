#include <gtest/gtest.h>

#include <regex>

#include "support/processes/child_process.h"
#include "support/processes/debugged_run.h"
#include "support/system/system_conditions.h"
#include "support/system/system_description.h"
#include "support/system/test_constants.h"

namespace {

// An empty status means that the child had not ended within START_WAIT_MS, so comparing it with
// any number fails the test.
struct Outcome {
  std::optional<DWORD> status;
  std::string error_text;
};

// The name is widened character by character, which is right for ASCII names only. A child that
// does not start is recorded as a failure but does not stop the helper, since a gtest ASSERT
// cannot be used in a function that returns a value.
Outcome run_report_child(std::string_view failure, ErrorStream stream) {
  ChildOptions options;
  options.program = build_directory() + L"\\report_child.exe";
  options.arguments = std::wstring(failure.begin(), failure.end());
  options.error_stream = stream;
  ChildProcess child(options);
  EXPECT_TRUE(child.started());
  Outcome outcome;
  outcome.status = child.wait_for_exit(START_WAIT_MS);
  outcome.error_text = child.error_text();
  return outcome;
}

}  // namespace

TEST(ErrorReport, IsOneLineAndStatusOne) {
  // The system's message for 0x80070002 as Wine 8 and as an English Windows
  // word it.
  const auto expected = [](std::string_view message) {
    // The handler's line belongs to the expected text, so one equality shows both that it ran and
    // that it came after the report.
    return "Error: WebView2Error(WindowsError { call: \"CreateCoreWebView2EnvironmentWithOptions\", "
           "hresult: 0x80070002, message: \"" +
           std::string(message) + "\" })\nexit handler ran\n";
  };
  for (const ErrorStream stream : {ErrorStream::Pipe, ErrorStream::File}) {
    const Outcome outcome = run_report_child("error", stream);
    EXPECT_EQ(outcome.status, 1u);
    EXPECT_TRUE(outcome.error_text == expected("File not found.") ||
                outcome.error_text == expected("The system cannot find the file specified."))
        << outcome.error_text;
  }
}

TEST(FatalReport, HasItsShapeAndEndsWithTheFastFailStatus) {
  for (const ErrorStream stream : {ErrorStream::Pipe, ErrorStream::File}) {
    const Outcome outcome = run_report_child("fatal", stream);
    EXPECT_EQ(outcome.status, STATUS_FAST_FAIL);
    const std::regex shape(
        "\nthread 'main' \\([0-9]+\\) panicked at tests/programs/report_child\\.cpp:[0-9]+:[0-9]+:\n"
        "failed to set environment variable `\"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER\"` to "
        "`\"C:\\\\\\\\Apps\\\\\\\\L\\\\\\\\webview2\"`: [^\n]+ \\(os error 87\\)\n"
        "note: [^\n]+\n");
    EXPECT_TRUE(std::regex_match(outcome.error_text, shape)) << outcome.error_text;
    EXPECT_NE(outcome.error_text.find("`: " + expected_os_error_text(ERROR_INVALID_PARAMETER) + "\n"),
              std::string::npos)
        << "the system's own description of the error: " << outcome.error_text;
    EXPECT_EQ(outcome.error_text.find("exit handler ran"), std::string::npos) << "no exit handler runs";
  }
}

// Without exceptions, the standard library's failures end the process as a
// fatal stop does; running out of memory reports without allocating.
TEST(StandardLibraryFailures, EndWithTheFastFailStatusAndTheirReport) {
  struct Case {
    std::string_view failure;
    std::string report;
  };
  // Each report is a pattern matched against the whole text, hence the escaped parentheses in the
  // second row; the first row has no special characters and matches literally.
  const Case cases[] = {
      {"out_of_memory", "memory allocation of 4611686018427387904 bytes failed\n"},
      {"library_check",
       "\nthread 'main' \\([0-9]+\\) panicked at src/main/no_exceptions_runtime\\.cpp:[0-9]+:[0-9]+:\n"
       "basic_string::substr: __pos \\(which is 3\\) > this->size\\(\\) \\(which is 2\\)\n"
       "note: [^\n]+\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = run_report_child(c.failure, ErrorStream::Pipe);
    EXPECT_EQ(outcome.status, STATUS_FAST_FAIL) << c.failure;
    EXPECT_TRUE(std::regex_match(outcome.error_text, std::regex(c.report))) << outcome.error_text;
  }
}

// After its line the overflow goes on to the system, which ends the process
// as for any unhandled exception: with STATUS_STACK_OVERFLOW on Windows, with
// 0 under Wine. A debugger sees that the handler did not end the process
// itself: the system goes on looking for a handler, and finds none. (Under
// Wine 8 that search runs in the stack's last page, as the stack guarantee
// does not widen it there, and may itself fault in it: then the debugger sees
// that fault instead of the overflow's second time.)
TEST(StackOverflowReport, IsOneLineNamingTheThreadAndLeftToTheSystem) {
  constexpr DWORD STACK_OVERFLOW_STATUS = 0xC00000FD;
  const Outcome outcome = run_report_child("stack_overflow", ErrorStream::Pipe);
  EXPECT_EQ(outcome.status, running_under_wine() ? 0u : STACK_OVERFLOW_STATUS);
  const std::regex line("\nthread 'main' \\([0-9]+\\) has overflowed its stack\n");
  EXPECT_TRUE(std::regex_match(outcome.error_text, line)) << outcome.error_text;
  const DebuggedEnd debugged =
      run_under_debugger(build_directory() + L"\\report_child.exe", L"stack_overflow", START_WAIT_MS);
  ASSERT_TRUE(debugged.exit_code.has_value()) << "it ended";
  ASSERT_FALSE(debugged.exceptions.empty());
  EXPECT_EQ(debugged.exceptions.front(), STACK_OVERFLOW_STATUS);
  EXPECT_GE(debugged.exceptions.size(), 2u) << "the process ended in the handler, before the system went on";
  if (!running_under_wine()) {
    EXPECT_EQ(debugged.unhandled_exception, STACK_OVERFLOW_STATUS);
  }
}

// Only the status is compared, as these streams leave no report to read: a report that cannot be
// written must turn neither 1 nor STATUS_FAST_FAIL into something else.
TEST(Reports, AMissingOrClosedStreamChangesNoStatus) {
  struct Case {
    std::string_view failure;
    ErrorStream stream;
    DWORD status;
  };
  const Case cases[] = {
      {"error", ErrorStream::None, 1},
      {"error", ErrorStream::ClosedPipe, 1},
      {"fatal", ErrorStream::None, STATUS_FAST_FAIL},
      {"fatal", ErrorStream::ClosedPipe, STATUS_FAST_FAIL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run_report_child(c.failure, c.stream).status, c.status) << c.failure;
  }
}
