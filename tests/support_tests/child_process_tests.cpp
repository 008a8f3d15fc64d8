// The processes a test starts run in the test program's kill-on-close job.
#include <gtest/gtest.h>

#include "support/processes/child_process.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"

// A child that ends by itself with status 1 once it runs: it is in the job
// from its start, and let run.
TEST(ChildProcess, RunsInTheTestProgramsJobFromItsStart) {
  if (test_process_in_job()) {
    GTEST_SKIP() << JOB_MEMBERSHIP_HIDDEN;
  }
  ChildOptions options;
  options.program = build_directory() + L"\\report_child.exe";
  ChildProcess child(options);
  ASSERT_TRUE(child.started());
  BOOL in_job = FALSE;
  ASSERT_TRUE(IsProcessInJob(child.handle(), nullptr, &in_job));
  EXPECT_TRUE(in_job) << "in the job that ends it when the test program ends";
  EXPECT_EQ(child.wait_for_exit(10000), std::optional<DWORD>(1)) << "let run";
}
