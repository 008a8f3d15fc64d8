#include <gtest/gtest.h>

#include "window/toolkit/os_error.h"

TEST(OsError, RecordsWhereTheCallFailedAndTheLastError) {
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  // One more than this line's own number is the line of the call below, which the error must name.
  const std::uint_least32_t line = __LINE__ + 1;
  const OsError error = last_os_error();
  EXPECT_EQ(error.code, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_EQ(error.line, line);
  EXPECT_STREQ(error.file, "tests/unit/os_error_tests.cpp");
}

TEST(OsError, IsDescribedOnOneLineWithTheSystemsMessage) {
  const OsError error{123, "src/window/toolkit/main_window.cpp", ERROR_INVALID_WINDOW_HANDLE};
  // The system's message for the code, the same in Wine 8 and an English
  // Windows.
  EXPECT_EQ(describe(error),
            "OsError { line: 123, file: \"src/window/toolkit/main_window.cpp\", error: WindowsError { code: "
            "1400, message: \"Invalid window handle.\" } }");
  EXPECT_EQ(describe(OsError{7, "a\\b.cpp", ERROR_ACCESS_DENIED}).find('\n'), std::string::npos);
}
