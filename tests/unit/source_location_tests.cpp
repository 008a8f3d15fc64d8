#include <gtest/gtest.h>

#include "base/source_location.h"

namespace {

// Takes its caller's location as a default argument, as fatal_stop and
// last_os_error do.
SourceLocation location_of_caller(const SourceLocation& where = SourceLocation::current()) { return where; }

}  // namespace

TEST(SourceLocation, NamesTheCallersFileLineAndColumn) {
  const std::uint_least32_t call_line = __LINE__ + 1;
  const SourceLocation through_default = location_of_caller();
  const SourceLocation direct = SourceLocation::current();

  EXPECT_STREQ(through_default.file, "tests/unit/source_location_tests.cpp");
  EXPECT_EQ(through_default.line, call_line);
  // The call spans columns 42 ("location_of_caller") to 60 (its opening
  // parenthesis); compilers name either end.
  EXPECT_GE(through_default.column, 42u);
  EXPECT_LE(through_default.column, 60u);

  EXPECT_STREQ(direct.file, through_default.file);
  EXPECT_EQ(direct.line, call_line + 1);
  EXPECT_GE(direct.column, 33u);
  EXPECT_LE(direct.column, 56u);
}

TEST(SourceLocation, IsKnownAtCompileTime) {
  constexpr SourceLocation where = SourceLocation::current();
  static_assert(where.line == __LINE__ - 1);
  EXPECT_STREQ(where.file, "tests/unit/source_location_tests.cpp");
}
