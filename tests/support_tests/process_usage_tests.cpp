#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_handle.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/process_usage.h"
#include "support/system_conditions.h"
#include "support/temp_dir.h"
#include "support/window_driver.h"

namespace {

constexpr DWORD FIND_WAIT_MS = 10000;

// The threads of a Linux process, through Wine's drive Z:.
std::size_t numbered_threads(unsigned linux_process_id) {
  std::size_t count = 0;
  WIN32_FIND_DATAW entry{};
  const UniqueFindHandle search(
      FindFirstFileW((L"Z:\\proc\\" + std::to_wstring(linux_process_id) + L"\\task\\*").c_str(), &entry));
  if (!search) {
    return 0;
  }
  do {
    count += entry.cFileName[0] != L'.' ? 1 : 0;
  } while (FindNextFileW(search.get(), &entry));
  return count;
}

TEST(ProcReadings, SchedstatGivesTheTimeOnAProcessorAndTheTimesRun) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> running_ns;
    std::optional<std::uint64_t> times_run;
  };
  const Case cases[] = {
      {"1234567 890 12\n", 1234567, 12},
      {"0 0 0\n", 0, 0},
      {"18446744073709551615 1 18446744073709551615", 18446744073709551615u, 18446744073709551615u},
      {"", std::nullopt, std::nullopt},
      {"x 1 2\n", std::nullopt, 2},
      {"12x 1 2\n", std::nullopt, 2},
      {"5 6\n", 5, std::nullopt},
      {"5 6 7x\n", 5, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(schedstat_running_ns(c.text), c.running_ns) << c.text;
    EXPECT_EQ(schedstat_times_run(c.text), c.times_run) << c.text;
  }
}

TEST(ProcReadings, StatGivesTheStartTimeWhateverTheName) {
  // Fields 3 to 21, then the start time (22) and more.
  const std::string middle = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ";
  struct Case {
    std::string text;
    std::optional<std::uint64_t> start;
  };
  const Case cases[] = {
      {"4242 (lumatrove.exe)" + middle + "987654 19 20\n", 987654},
      {"4242 (a) (b c)" + middle + "55 19\n", 55},
      {"4242 (x)" + middle + "77", 77},
      {"4242 (x) S 1 2 3\n", std::nullopt},
      {"4242 x" + middle + "77\n", std::nullopt},
      {"4242 (x)" + middle + "7a 19\n", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stat_start_ticks(c.text), c.start) << c.text;
  }
}

TEST(ProcReadings, ListsHoldOnlyTheWholeEntry) {
  using namespace std::string_literals;
  const std::string environment = "HOME=/root\0WINEPREFIX=/a/b\0LAST=1"s;
  EXPECT_TRUE(nul_separated_holds(environment, "HOME=/root"));
  EXPECT_TRUE(nul_separated_holds(environment, "WINEPREFIX=/a/b"));
  EXPECT_TRUE(nul_separated_holds(environment, "LAST=1"));
  EXPECT_FALSE(nul_separated_holds(environment, "WINEPREFIX=/a"));
  EXPECT_FALSE(nul_separated_holds(environment, "WINEPREFIX=/a/b/c"));
  EXPECT_FALSE(nul_separated_holds(environment, "PREFIX=/a/b"));
  EXPECT_FALSE(nul_separated_holds(""s, "HOME=/root"));
  EXPECT_EQ(first_argument("C:\\x\\cmd.exe\0/c\0exit\0"s), "C:\\x\\cmd.exe");
  EXPECT_EQ(first_argument("C:\\x\\a b.exe"s), "C:\\x\\a b.exe");
  EXPECT_EQ(first_argument(""s), "");
}

// The processes the Linux side of Wine runs, for the tests that read them.
class LinuxProcesses : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!running_under_wine()) {
      GTEST_SKIP() << "only under Wine is there a Linux process to read";
    }
    // A copy of its own, so that no other test's copy runs from its path.
    ASSERT_TRUE(CopyFileW((build_directory() + L"\\long_running.exe").c_str(), long_running().c_str(), TRUE));
  }

  [[nodiscard]] std::wstring long_running() const { return folder_ / L"sleeper.exe"; }

  // With an argument: the processor time it spends first, in milliseconds.
  [[nodiscard]] ChildProcess start_long_running(const std::wstring& arguments = L"") const {
    ChildOptions options;
    options.program = long_running();
    options.arguments = arguments;
    return ChildProcess(options);
  }

  // The Linux process of the program once it is not the one seen before.
  static std::optional<unsigned> wait_for_running(const std::wstring& program, std::optional<unsigned> before) {
    std::optional<unsigned> found;
    wait_until([&] { return (found = linux_process_running(program)).has_value() && found != before; }, FIND_WAIT_MS);
    return found;
  }

  static bool linux_process_exists(unsigned linux_process_id) {
    return exists(L"Z:\\proc\\" + std::to_wstring(linux_process_id) + L"\\stat");
  }

 private:
  TempDir folder_;
};

TEST_F(LinuxProcesses, TheProgramsPathFindsItsLatestCopy) {
  EXPECT_FALSE(linux_process_running(long_running()).has_value());
  const ChildProcess first = start_long_running();
  const std::optional<unsigned> first_id = wait_for_running(long_running(), std::nullopt);
  ASSERT_TRUE(first_id.has_value());
  const std::vector<unsigned> before_later = linux_processes();
  std::optional<ChildProcess> later(start_long_running());
  const std::optional<unsigned> later_id = wait_for_running(long_running(), first_id);
  ASSERT_TRUE(later_id.has_value());
  EXPECT_NE(*later_id, *first_id);
  // The processes that ran before are left out.
  EXPECT_TRUE(std::binary_search(before_later.begin(), before_later.end(), *first_id));
  EXPECT_EQ(linux_process_running(long_running(), before_later), later_id);
  EXPECT_FALSE(linux_process_running(long_running(), linux_processes()).has_value());

  // Ending the later copy ends the Linux process found for it; the path
  // then leads to the first copy again.
  later.reset();
  EXPECT_TRUE(wait_until([&] { return !linux_process_exists(*later_id); }, FIND_WAIT_MS));
  EXPECT_TRUE(linux_process_exists(*first_id));
  EXPECT_EQ(linux_process_running(long_running()), first_id);
  EXPECT_FALSE(linux_process_running(build_directory() + L"\\no_such_program.exe").has_value());
}

TEST_F(LinuxProcesses, ProcessorTimeAgreesWithTheSystemsTicksAndIsFinerThanThem) {
  constexpr double SPENT_MS = 300;
  const ChildProcess program = start_long_running(L"300");
  const std::optional<unsigned> linux_id = wait_for_running(long_running(), std::nullopt);
  ASSERT_TRUE(linux_id.has_value());
  // Once it has spent its time it sleeps, and both counts stand still.
  std::optional<ProcessUsage> system_count;
  ASSERT_TRUE(wait_until(
      [&] {
        system_count = process_usage(program.handle(), program.id());
        return system_count && system_count->processor_ms >= SPENT_MS;
      },
      FIND_WAIT_MS));
  Sleep(200);
  system_count = process_usage(program.handle(), program.id());
  const std::optional<double> linux_ms = linux_processor_ms(*linux_id);
  ASSERT_TRUE(system_count && linux_ms);
  // The system counts each thread in 10 ms ticks.
  constexpr double SYSTEM_TICK_MS = 10;
  const int threads = static_cast<int>(numbered_threads(*linux_id));
  ASSERT_GT(threads, 0);
  EXPECT_GT(*linux_ms, 0);
  // Each thread's count in ticks may be short by up to a tick, and the
  // kernel's split into user and system time by one more.
  EXPECT_NEAR(*linux_ms, system_count->processor_ms, SYSTEM_TICK_MS * (threads + 1)) << threads << " threads";
  // A count in whole ticks would be a multiple of 10 ms.
  EXPECT_NE(std::fmod(*linux_ms, SYSTEM_TICK_MS), 0.0) << *linux_ms;
  EXPECT_FALSE(linux_processor_ms(0).has_value());

  // A clock that keeps the threads' counters open reads the same time.
  LinuxProcessClock clock(*linux_id);
  const std::optional<double> first_reading = clock.processor_ms();
  const std::optional<double> second_reading = clock.processor_ms();
  ASSERT_TRUE(first_reading && second_reading);
  EXPECT_NEAR(*first_reading, *linux_ms, 1.0);
  EXPECT_GE(*second_reading, *first_reading);
  EXPECT_FALSE(LinuxProcessClock(0).processor_ms().has_value());
}

// A clock read often keeps the time of a thread that has ended; a reading
// once afterwards no longer sees it.
TEST_F(LinuxProcesses, AClockReadOftenKeepsTheTimeOfAThreadThatEnded) {
  constexpr double SPENT_MS = 200;
  const ChildProcess program = start_long_running(L"200 thread");
  const std::optional<unsigned> linux_id = wait_for_running(long_running(), std::nullopt);
  ASSERT_TRUE(linux_id.has_value());
  LinuxProcessClock clock(*linux_id);
  // The program starts the spending thread after 300 ms, and it ends once
  // it has spent its time: read every 10 ms until its time stands still.
  std::optional<double> followed;
  std::optional<double> previous;
  const ULONGLONG until = GetTickCount64() + 10000;
  while (GetTickCount64() < until) {
    followed = clock.processor_ms();
    if (followed && previous && *followed >= SPENT_MS && *followed - *previous < 1.0) {
      break;
    }
    previous = followed;
    Sleep(10);
  }
  Sleep(100);
  followed = clock.processor_ms();
  const std::optional<double> once = linux_processor_ms(*linux_id);
  ASSERT_TRUE(followed && once);
  EXPECT_GE(*followed, SPENT_MS * 0.95) << "the ended thread's time is kept";
  EXPECT_LT(*once, SPENT_MS * 0.5) << "a reading afterwards sees only the threads that remain";
}

}  // namespace
