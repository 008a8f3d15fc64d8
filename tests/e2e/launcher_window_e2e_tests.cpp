#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "support/benchmarks/process_usage.h"
#include "support/launcher/installation.h"
#include "support/launcher/online_service.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"
#include "support/windows/window_closings.h"
#include "support/windows/window_driver.h"

namespace {

// The launcher on the online path (listeners on localhost:443), with its
// window found by title and process.
class OnlineLauncher : public ::testing::Test {
 protected:
  // The service must be listening before the launcher is created, or the online path would not be
  // there for it to take. The window is handed on only once it is shown maximized, so tests never
  // read a half-opened one.
  void start() {
    ASSERT_TRUE(service_.listening()) << service_.failure();
    ASSERT_TRUE(installation_.ready());
    launcher_.emplace(installation_.launcher_options());
    ASSERT_TRUE(launcher_->started());
    window_ = find_top_level_window(launcher_->id(), LAUNCHER_TITLE, START_WAIT_MS);
    ASSERT_NE(window_, nullptr) << "no window titled LUMATROVE";
    ASSERT_TRUE(wait_until_shown_maximized(window_, START_WAIT_MS));
  }

  // The launcher's end: its status, and what it wrote to standard error.
  void expect_clean_exit() {
    const std::optional<DWORD> status = launcher_->wait_for_exit(END_WAIT_MS);
    ASSERT_TRUE(status) << "the launcher is still running";
    EXPECT_EQ(*status, 0u);
    EXPECT_EQ(launcher_->error_text(), "");
  }

  OnlineServiceStandIn service_;
  Installation installation_;
  // Optional so that one test can run several launchers in turn. Being declared after the service
  // and the installation, it is destroyed before them.
  std::optional<ChildProcess> launcher_;
  HWND window_ = nullptr;
};

}  // namespace

TEST_F(OnlineLauncher, ShowsItsWindowMaximizedActiveAndWithoutIcon) {
  start();
  SkippedRows skipped;
  const WindowFacts facts = read_window_facts(window_);
  EXPECT_EQ(facts.title, L"LUMATROVE");
  EXPECT_TRUE(facts.visible);
  EXPECT_TRUE(facts.maximized);
  // A window that did not come to the foreground at its start is a fault
  // only where the system lets the foreground be had; Windows' foreground
  // lock may keep it with another program (a runner's console).
  if (!facts.foreground && !foreground_available(window_)) {
    skipped.add("in the foreground", FOREGROUND_REFUSED);
  } else {
    EXPECT_TRUE(facts.foreground) << "the window came to the foreground when it was shown";
  }
  EXPECT_EQ(facts.style, 0x15CF0000u);
  EXPECT_EQ(facts.ex_style, 0x00040110u);
  EXPECT_EQ(facts.small_icon, nullptr);
  EXPECT_EQ(facts.big_icon, nullptr);
  EXPECT_TRUE(child_process_ids(launcher_->id()).empty()) << "the online path starts no server";
  skipped.report();
}

TEST_F(OnlineLauncher, RestoredClientAreaIs1400By900LogicalPixels) {
  if (!running_under_wine()) {
    GTEST_SKIP() << "only Wine reads LogPixels for each new process; Windows reads it at sign-in";
  }
  // Without this, Windows may report sizes scaled for the driver, not the real pixels compared
  // below.
  make_driver_dpi_aware();
  struct Case {
    DWORD dpi;
    SIZE client;
  };
  // Each size is 1400 by 900 times dpi / 96: at 120 that is 1400 * 1.25 = 1750 and 900 * 1.25 =
  // 1125.
  const Case cases[] = {
      {96, {1400, 900}},
      {120, {1750, 1125}},
      {144, {2100, 1350}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    // Has to be in place before start, since the new process reads the value, and it lasts for one
    // pass of the loop.
    const LogPixelsOverride log_pixels(c.dpi);
    ASSERT_TRUE(log_pixels.applied());
    start();
    const std::optional<SIZE> client = restored_client_size(window_, START_WAIT_MS);
    ASSERT_TRUE(client) << "the window was not restored";
    EXPECT_EQ(client->cx, c.client.cx);
    EXPECT_EQ(client->cy, c.client.cy);
    ASSERT_TRUE(send_and_wait(window_, WM_CLOSE));
    expect_clean_exit();
    launcher_.reset();
  }
}

TEST_F(OnlineLauncher, EveryWayOfClosingEndsItWithStatusZeroAndNoReport) {
  SkippedRows skipped;
  for (const WindowClosing& closing : window_closings()) {
    SCOPED_TRACE(closing.way);
    start();
    if (closing.needs_foreground && !foreground_available(window_)) {
      skipped.add(closing.way, FOREGROUND_REFUSED);
      // The skipped way is replaced by a plain WM_CLOSE, so this launcher still ends and the next
      // pass can start.
      ASSERT_TRUE(send_and_wait(window_, WM_CLOSE));
    } else {
      ASSERT_TRUE(closing.close(window_));
    }
    expect_clean_exit();
    launcher_.reset();
  }
  skipped.report();
}

namespace {

// The most times any one of a Linux process's threads was run between two
// readings, with each thread's count for the report.
std::pair<std::uint64_t, std::string> most_runs_between(const std::map<unsigned, std::uint64_t>& before,
                                                        const std::map<unsigned, std::uint64_t>& after) {
  std::uint64_t most = 0;
  std::string counts;
  for (const auto& [thread, times_run] : after) {
    const auto earlier = before.find(thread);
    const std::uint64_t runs = times_run - (earlier != before.end() ? earlier->second : 0);
    most = std::max(most, runs);
    counts += " " + std::to_string(thread) + ":" + std::to_string(runs);
  }
  return {most, counts};
}

}  // namespace

TEST_F(OnlineLauncher, NoThreadWakesAndNoProcessorTimeIsUsedWhileNothingHappens) {
  // Long enough for a timer of a few seconds to fire twice.
  constexpr DWORD IDLE_MS = 10000;
  start();
  // Its Linux process under Wine; 0 (no Linux process has it) elsewhere.
  const unsigned linux_process = running_under_wine() ? linux_process_running(installation_.launcher()).value_or(0) : 0;
  ASSERT_EQ(linux_process != 0, running_under_wine()) << "the launcher's Linux process";
  // Let the first paint and the show settle.
  Sleep(1000);
  const std::optional<ProcessUsage> before = process_usage(launcher_->handle(), launcher_->id());
  const std::map<unsigned, std::uint64_t> runs_before =
      linux_process != 0 ? linux_thread_times_run(linux_process) : std::map<unsigned, std::uint64_t>{};
  Sleep(IDLE_MS);
  const std::map<unsigned, std::uint64_t> runs_after =
      linux_process != 0 ? linux_thread_times_run(linux_process) : std::map<unsigned, std::uint64_t>{};
  const std::optional<ProcessUsage> after = process_usage(launcher_->handle(), launcher_->id());
  ASSERT_TRUE(before && after);
  const double used_ms = after->processor_ms - before->processor_ms;
  // Wine counts processor time in 10 ms steps and shows 0 here for a
  // blocking wait; a 16 ms timer costs about 50 ms over 5 s. The bound
  // allows two steps of the system's own bookkeeping.
  EXPECT_LE(used_ms, 20.0) << "processor time used while idle";
  if (linux_process != 0) {
    // A thread blocked in its wait is not run at all. Each wake costs it 4
    // runs (its turns through the wine server): a 1 s timer gave 20 runs in
    // 5 s, a 2 s timer 12 and a 4 s timer 4. Any timer of up to 5 s fires
    // at least twice in these 10 s, 8 runs; the bound leaves room for one
    // message of the system's own.
    ASSERT_FALSE(runs_after.empty()) << "the threads of Linux process " << linux_process;
    const auto [most, counts] = most_runs_between(runs_before, runs_after);
    EXPECT_LE(most, 4u) << "times each thread ran while idle (thread:times):" << counts;
  }
  ASSERT_TRUE(send_and_wait(window_, WM_CLOSE));
  expect_clean_exit();
}
