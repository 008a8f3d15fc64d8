#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The rows of a table test that this system cannot run. The test goes on
// with the other rows and, at its end, skips with one line per row left
// out; a failure in another row still fails it.
class SkippedRows {
 public:
  void add(std::string row, const char* why) { lines_.push_back(std::move(row) + ": " + why); }

  // At the test's end.
  void report() const {
    if (lines_.empty()) {
      return;
    }
    std::string text;
    for (const std::string& line : lines_) {
      text += "\n  " + line;
    }
    GTEST_SKIP() << "rows this system cannot run:" << text;
  }

 private:
  std::vector<std::string> lines_;
};

// Why a row that needs the foreground did not run.
inline constexpr const char* FOREGROUND_REFUSED = "the system's foreground lock kept the window out of the foreground";

// Why a check of whether a process is in a job did not run.
inline constexpr const char* JOB_MEMBERSHIP_HIDDEN =
    "the test process runs in a job, so every process it starts is in one: membership cannot tell";
