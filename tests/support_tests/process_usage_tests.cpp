#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/argument_quoting.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "base/unique_resource.h"
#include "support/benchmarks/process_usage.h"
#include "support/processes/child_process.h"
#include "support/system/files.h"
#include "support/system/system_conditions.h"
#include "support/system/temp_dir.h"
#include "support/windows/window_driver.h"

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

TEST(ProcReadings, StatGivesTheStateAndTheStartTimeWhateverTheName) {
  // Fields 4 to 21, then the start time (22) and more.
  const std::string middle = " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 ";
  struct Case {
    std::string text;
    std::optional<char> state;
    std::optional<std::uint64_t> start;
  };
  const Case cases[] = {
      {"4242 (lumatrove.exe) S" + middle + "987654 19 20\n", 'S', 987654},
      {"4242 (a) R (b c) Z" + middle + "55 19\n", 'Z', 55},
      {"4242 (x) R" + middle + "77", 'R', 77},
      {"4242 (x) S 1 2 3\n", 'S', std::nullopt},
      {"4242 x S" + middle + "77\n", std::nullopt, std::nullopt},
      {"4242 (x) S" + middle + "7a 19\n", 'S', std::nullopt},
      {"4242 (x) SZ" + middle + "77 19\n", std::nullopt, 77},
      {"4242 (x)", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stat_state(c.text), c.state) << c.text;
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

 private:
  TempDir folder_;
};

TEST_F(LinuxProcesses, TheProgramsPathFindsItsLatestCopy) {
  EXPECT_FALSE(linux_process_running(long_running()).has_value());
  const ChildProcess first = start_long_running();
  const std::optional<unsigned> first_id = wait_for_running(long_running(), std::nullopt);
  ASSERT_TRUE(first_id.has_value());
  std::optional<ChildProcess> later(start_long_running());
  const std::optional<unsigned> later_id = wait_for_running(long_running(), first_id);
  ASSERT_TRUE(later_id.has_value());
  EXPECT_NE(*later_id, *first_id);
  // The later copy stays the one found while both run.
  EXPECT_EQ(linux_process_running(long_running()), later_id);

  // Ending the later copy ends the Linux process found for it; the path
  // then leads to the first copy again.
  later.reset();
  EXPECT_TRUE(wait_until([&] { return !linux_process_runs(*later_id); }, FIND_WAIT_MS));
  EXPECT_TRUE(linux_process_runs(*first_id));
  EXPECT_EQ(linux_process_running(long_running()), first_id);
  EXPECT_FALSE(linux_process_running(build_directory() + L"\\no_such_program.exe").has_value());
}

void free_from_process_heap(char* block) { HeapFree(GetProcessHeap(), 0, block); }
using ProcessHeapText = UniqueAny<char*, &free_from_process_heap, 0>;

// The Linux path of a Windows path, from Wine's kernel32 (its export
// wine_get_unix_file_name); empty where there is none.
std::string linux_path_of(const std::wstring& path) {
  using Conversion = char*(CDECL*)(LPCWSTR);
  const auto generic =
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
  const auto conversion = reinterpret_cast<Conversion>(generic);
  const ProcessHeapText text(conversion != nullptr ? conversion(path.c_str()) : nullptr);
  return text ? std::string(text.get()) : std::string();
}

// Starts a Linux process (Perl, which Debian always has) that forks a child
// which ends at once, and leaves it uncollected, a zombie, while the file
// "ids" of the folder exists. It writes "<its id> <the child's id>" there
// first; once the file has gone (or after 30 s) it collects the child and
// ends. Wine gives no handle to a Linux program it starts, so the process
// ends itself; its standard streams are /dev/null, not this process's.
bool start_zombie_parent(const std::string& linux_folder) {
  const std::wstring program = L"Z:\\bin\\sh";
  const std::wstring arguments[] = {
      L"-c", L"exec /usr/bin/perl -e \"$0\" \"$@\" </dev/null >/dev/null 2>&1",
      L"my $ids = shift() . '/ids'; my $child = fork(); exit 1 unless defined $child; exit 0 if $child == 0; "
      L"open(my $out, '>', $ids . '.part') or exit 1; print $out $$ . ' ' . $child; close($out); "
      L"rename($ids . '.part', $ids) or exit 1; "
      L"for (1 .. 300) { last unless -e $ids; select(undef, undef, undef, 0.1); } waitpid($child, 0);",
      wide_from_utf8(linux_folder)};
  std::optional<std::wstring> command_line = compose_command_line(program, arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  // For a Linux program Wine hands back handles that name no process or
  // thread: nothing to close.
  return command_line && CreateProcessW(program.c_str(), command_line->data(), nullptr, nullptr, FALSE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &started);
}

TEST_F(LinuxProcesses, AChildThatEndedUncollectedKeepsItsEntryButDoesNotRun) {
  const TempDir folder;
  const std::string linux_folder = linux_path_of(folder.path());
  ASSERT_FALSE(linux_folder.empty());
  ASSERT_TRUE(start_zombie_parent(linux_folder));
  std::optional<std::string> ids;
  ASSERT_TRUE(wait_until([&] { return (ids = read_file(folder / L"ids")).has_value(); }, FIND_WAIT_MS));
  const std::size_t space = ids->find(' ');
  ASSERT_NE(space, std::string::npos) << *ids;
  const auto parent = static_cast<unsigned>(std::stoul(ids->substr(0, space)));
  const auto child = static_cast<unsigned>(std::stoul(ids->substr(space + 1)));
  const std::wstring child_stat = L"Z:\\proc\\" + std::to_wstring(child) + L"\\stat";

  // The child has ended and its parent has not collected it: its entry
  // stays, in state Z.
  EXPECT_TRUE(wait_until([&] { return !linux_process_runs(child); }, FIND_WAIT_MS));
  const std::optional<std::string> stat = read_file(child_stat);
  ASSERT_TRUE(stat.has_value()) << "the ended child keeps its entry";
  EXPECT_EQ(stat_state(*stat), 'Z') << *stat;
  EXPECT_TRUE(linux_process_runs(parent));

  // Once the file has gone, the parent collects the child and ends.
  ASSERT_TRUE(DeleteFileW((folder / L"ids").c_str()));
  EXPECT_TRUE(wait_until([&] { return !exists(child_stat); }, FIND_WAIT_MS)) << "its parent collects it";
  EXPECT_TRUE(wait_until([&] { return !linux_process_runs(parent); }, FIND_WAIT_MS));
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
