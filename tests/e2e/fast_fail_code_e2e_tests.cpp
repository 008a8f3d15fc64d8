// The fatal stop ends the process by fast-fail with the code of a fatal
// application exit (7), as a debugger sees it.
#include <gtest/gtest.h>

#include "support/processes/child_process.h"
#include "support/processes/debugged_run.h"
#include "support/system/test_constants.h"

TEST(FatalStop, FastFailsWithTheFatalApplicationExitCode) {
  const DebuggedEnd end = run_under_debugger(build_directory() + L"\\report_child.exe", L"fatal", START_WAIT_MS);
  ASSERT_TRUE(end.exit_code) << "the child ended";
  EXPECT_EQ(end.fast_fail_code, ULONG_PTR{7});
}
