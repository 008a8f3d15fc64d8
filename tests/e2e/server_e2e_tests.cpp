#include <gtest/gtest.h>

#include <winsock2.h>

#include <chrono>
#include <cstring>

#include "base/file_system.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "launcher/probe.h"
#include "server/readiness.h"
#include "standins/rove/switches.h"
#include "support/benchmarks/precise_time.h"
#include "support/launcher/http.h"
#include "support/launcher/installation.h"
#include "support/launcher/loopback.h"
#include "support/launcher/online_service.h"
#include "support/launcher/refusal.h"
#include "support/system/files.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"
#include "support/windows/window_driver.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The cast drops the fraction, so 1399.9 ms counts as 1399; the steady clock keeps the result free
// of changes to the system time.
milliseconds since(Clock::time_point start) { return std::chrono::duration_cast<milliseconds>(Clock::now() - start); }

// The installation's stand-in server started by the test itself, on its
// assets and state directory at a given loopback port.
ChildOptions standin_server_options(const Installation& installation, std::uint16_t port) {
  ChildOptions options = installation.program_options(L"rove.exe");
  // The quotes keep a path with spaces in one argument. By the usual Windows argument rules
  // neither path may end in a backslash, which would escape the closing quote.
  options.arguments = L"serve \"" + installation.assets_dir() + L"\" --addr 127.0.0.1 --port " + std::to_wstring(port) +
                      L" --state-dir \"" + installation.state_dir() + L"\"";
  return options;
}

}  // namespace

TEST(DataDirectories, KeepTheirContentsAcrossRuns) {
  // With the online port answered the launcher would take its online path, which starts no server,
  // and the wait for a record would run out.
  ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
  const Installation installation;
  ASSERT_TRUE(installation.ready());
  const std::wstring record_path = installation.state_dir() + L"\\" + std::wstring(ROVE_RECORD_NAME);
  // Kept outside the inner scope, because the second run's id is compared with it after the first
  // run's objects are gone.
  DWORD first_server = 0;
  {
    const ChildProcess launcher(installation.launcher_options());
    const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
    ASSERT_TRUE(record.has_value());
    const WatchedServer server(record->process_id);
    first_server = record->process_id;
  }
  ASSERT_TRUE(write_file(installation.state_dir() + L"\\kept.txt", "state"));
  ASSERT_TRUE(write_file(installation.logs_dir() + L"\\kept.log", "logs"));
  // The wait below takes whatever record it finds. Without this deletion it would return the first
  // server's at once, and the second launcher would go untested.
  ASSERT_TRUE(DeleteFileW(record_path.c_str()));

  const ChildProcess launcher(installation.launcher_options());
  const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
  ASSERT_TRUE(record.has_value());
  const WatchedServer server(record->process_id);
  EXPECT_NE(record->process_id, first_server) << "a second server wrote the record";
  EXPECT_EQ(read_file(installation.state_dir() + L"\\kept.txt"), "state");
  EXPECT_EQ(read_file(installation.logs_dir() + L"\\kept.log"), "logs");
}

TEST(ServerStandardHandles, AreTheLaunchersOwn) {
  ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
  // One row gives the launcher a pipe for its error stream, the other none; the server must show
  // the same, both in its startup flags and in where its first line goes.
  struct Case {
    ErrorStream stream;
    DWORD startup_flags;
    bool server_line_arrives;
  };
  const Case cases[] = {
      {ErrorStream::Pipe, STARTF_USESTDHANDLES, true},
      {ErrorStream::None, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.stream));
    const Installation installation;
    ASSERT_TRUE(installation.ready());
    ChildOptions options = installation.launcher_options();
    options.error_stream = c.stream;
    ChildProcess launcher(options);
    const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
    ASSERT_TRUE(record.has_value());
    // The mask leaves the other startup flags out of the comparison: the first row expects the bit
    // itself, the second 0.
    EXPECT_EQ(record->startup_flags & STARTF_USESTDHANDLES, c.startup_flags);
    // Taken while the server still runs, since the process id may lead nowhere once the launcher
    // has been ended.
    const WatchedServer server(record->process_id);
    // Ending the launcher ends the server, which closes the last writing end.
    TerminateProcess(launcher.handle(), 1);
    ASSERT_TRUE(launcher.wait_for_exit(10000).has_value());
    // An unfound server would make the wait for its end meaningless, so this is settled first; the
    // error text is read after both processes are gone and nothing more can be written to it.
    ASSERT_TRUE(server.found());
    ASSERT_TRUE(server.ended_within(10000));
    const std::string line = "rove stand-in " + std::to_string(record->process_id) + " starting";
    // Two booleans are compared, so the row without a stream demands that the line is absent
    // rather than leaving it unchecked.
    EXPECT_EQ(launcher.error_text().find(line) != std::string::npos, c.server_line_arrives);
  }
}

TEST(DelayedServer, TheLauncherGoesOnOnceItListens) {
  ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
  const Installation installation;
  ASSERT_TRUE(installation.ready());
  ChildOptions options = installation.launcher_options();
  constexpr milliseconds DELAY(1500);
  // The variable is set for the launcher but meant for the server, so it has to pass through the
  // launcher's environment to have an effect.
  options.environment[ROVE_LISTEN_DELAY_VARIABLE] = std::to_wstring(DELAY.count());
  const auto start = Clock::now();
  const ChildProcess launcher(options);
  const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
  ASSERT_TRUE(record.has_value());
  const WatchedServer server(record->process_id);
  const auto recorded = Clock::now();
  EXPECT_EQ(wait_past_startup(launcher, 30000), LauncherProgress::ShowsWindow);
  // The record is seen up to one poll after it is written.
  EXPECT_GE(since(recorded), DELAY - milliseconds(100)) << "the launcher waited for the server";
  // Measured from before the launcher's start, so its own startup counts against the bound as
  // well.
  EXPECT_LT(since(start), ALL_READINESS_PAUSES) << "and did not wait in full";
}

TEST(Containment, TheJobIsWhatEndsTheServerWithItsLauncher) {
  struct Case {
    const char* what;
    const char* mode;
    bool contained;
    bool inside_a_job;  // the supervisor starts in a job of the test's
  };
  // The last row leaves the test's process in its job: it comes last.
  const Case cases[] = {
      {"contained", "contained", true, false},
      {"uncontained", "uncontained", false, false},
      {"contained, the supervisor itself already in a job", "contained", true, true},
  };
  // Asked once before the loop, because the last row puts this very process into a job and would
  // change the answer.
  const bool membership_hidden = test_process_in_job();
  SkippedRows skipped;
  // Declared outside the loop so that the handle lasts until the test ends. No limits are set on
  // this job, so closing it ends no process.
  UniqueHandle outer_job;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.inside_a_job) {
      // As when the launcher is started by a program that runs its children
      // in a job: every process the test starts from now on is born in it,
      // and the server's job nests inside it (Windows 8 and later).
      outer_job.reset(CreateJobObjectW(nullptr, nullptr));
      ASSERT_TRUE(outer_job);
      ASSERT_TRUE(AssignProcessToJobObject(outer_job.get(), GetCurrentProcess())) << GetLastError();
    }
    // When membership is hidden, the first row is skipped whole, the second runs without its
    // membership check, and the third still runs, judged by the server's end alone.
    if (membership_hidden && c.contained && !c.inside_a_job) {
      // Only the membership shows when the supervisor has assigned the
      // server, so that ending the supervisor may end the server.
      skipped.add(c.what, JOB_MEMBERSHIP_HIDDEN);
      continue;
    }
    InstallationOptions layout = server_only_layout();
    layout.extra_files = {build_directory() + L"\\supervision_child.exe"};
    const Installation installation(layout);
    ASSERT_TRUE(installation.ready());
    ChildOptions options = installation.program_options(L"supervision_child.exe");
    // Widens character by character, which is right for the plain ASCII words of the table.
    options.arguments = std::wstring(c.mode, c.mode + std::strlen(c.mode));
    ChildProcess supervisor(options);
    ASSERT_TRUE(supervisor.started());
    const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
    ASSERT_TRUE(record.has_value());
    const WatchedServer server(record->process_id);
    ASSERT_TRUE(server.found());
    // A server born in the outer job is in a job whatever the launch did:
    // there only its end shows its own job.
    if (membership_hidden && !c.inside_a_job) {
      skipped.add(std::string(c.what) + ": whether the server is in a job", JOB_MEMBERSHIP_HIDDEN);
    } else if (!c.inside_a_job) {
      // The server starts before it is assigned: wait for the assignment.
      BOOL in_job = FALSE;
      // A null job asks about membership in any job. A contained server gets up to 100 polls of 50
      // ms, about 5 seconds; an uncontained one matches on the first poll, so the loop ends
      // without a pause.
      for (int poll = 0; poll < 100 && IsProcessInJob(server.handle(), nullptr, &in_job) && in_job != c.contained;
           ++poll) {
        Sleep(50);
      }
      EXPECT_EQ(in_job != FALSE, c.contained);
    }
    // A server that had already ended by itself would make the contained row pass for the wrong
    // reason.
    ASSERT_FALSE(server.ended_within(0));

    // A terminated process runs no cleanup code of its own, so what ends the server can only be
    // the system closing the supervisor's handles, the job's among them.
    TerminateProcess(supervisor.handle(), 1);
    ASSERT_TRUE(supervisor.wait_for_exit(10000).has_value());
    if (c.contained) {
      EXPECT_TRUE(server.ended_within(10000)) << "the server ends with the process that holds its job";
    } else {
      // Expecting that nothing happens costs the full 2 seconds whenever this passes.
      EXPECT_FALSE(server.ended_within(2000)) << "without the job the server outlives its parent";
    }
  }
  skipped.report();
}

TEST(RoveStandIn, ServesItsAssetsUnderLumAndNothingOutside) {
  const Installation installation(server_only_layout());
  ASSERT_TRUE(installation.ready());
  // Placed one level above the assets: a single parent step from /lum/ would reach it, and two
  // from /lum/sub/.
  ASSERT_TRUE(write_file(installation.directory() + L"\\secret.txt", "SECRET"));
  ASSERT_TRUE(make_directory(installation.assets_dir() + L"\\sub"));
  ASSERT_TRUE(write_file(installation.assets_dir() + L"\\sub\\page.html", "<p>sub page</p>"));
  ASSERT_TRUE(write_file(installation.assets_dir() + L"\\style.css", "p{}"));
  ASSERT_EQ(create_directory_all(installation.state_dir()), static_cast<DWORD>(ERROR_SUCCESS));
  const std::uint16_t port = unused_loopback_port();
  ChildOptions options = standin_server_options(installation, port);
  const ChildProcess server(options);
  ASSERT_TRUE(server.started());
  // The first record precedes listening, so its arrival does not yet mean that a connection would
  // succeed; the short sleep that follows leaves time for that before the clock starts.
  ASSERT_TRUE(wait_for_rove_record(installation.state_dir(), START_WAIT_MS).has_value());

  // Another program listening on the port counts as ready at the first attempt.
  Sleep(200);
  const auto start = Clock::now();
  wait_until_ready(port);
  EXPECT_LT(since(start), EXPECTED_READY_INTERVAL) << "no pause";

  // A name that is merely absent or outside the /lum prefix gives 404, and "/lumen" shows that the
  // prefix must be a whole segment. Paths that climb out, name a drive or name a device give 403,
  // also when percent-encoded: "/lum/sub/..%2f..%2fsecret.txt" decodes to
  // "/lum/sub/../../secret.txt".
  struct Case {
    std::string_view target;
    int status;
    std::string_view body;
  };
  const Case cases[] = {
      {"/lum", 200, INDEX_HTML},
      {"/lum/", 200, INDEX_HTML},
      {"/lum/index.html?from=test", 200, INDEX_HTML},
      {"/lum/sub/page.html", 200, "<p>sub page</p>"},
      {"/lum/style.css", 200, "p{}"},
      {"/lum/missing.html", 404, ""},
      {"/lumen", 404, ""},
      {"/", 404, ""},
      {"/lum/../secret.txt", 403, ""},
      {"/lum/%2e%2e/secret.txt", 403, ""},
      {"/lum/..%5csecret.txt", 403, ""},
      {"/lum/sub/..%2f..%2fsecret.txt", 403, ""},
      {"/lum/sub/%2e%2e./secret.txt", 403, ""},
      {"/lum/C:%5cwindows%5cwin.ini", 403, ""},
      {"/lum/NUL", 403, ""},
  };
  for (const Case& c : cases) {
    const std::optional<HttpResponse> response = http_get(port, c.target);
    ASSERT_TRUE(response.has_value()) << c.target;
    EXPECT_EQ(response->status, c.status) << c.target;
    // The empty bodies in the refusal rows are fillers, so an error page may say anything except
    // the secret, which is looked for at every status.
    if (c.status == 200) {
      EXPECT_EQ(response->body, c.body) << c.target;
    }
    EXPECT_EQ(response->body.find("SECRET"), std::string::npos) << c.target;
  }
}

TEST(RoveStandIn, ExitsAfterItsRecordWhenAsked) {
  const Installation installation(server_only_layout());
  ASSERT_TRUE(installation.ready());
  ASSERT_EQ(create_directory_all(installation.state_dir()), static_cast<DWORD>(ERROR_SUCCESS));
  const std::uint16_t port = unused_loopback_port();
  ChildOptions options = standin_server_options(installation, port);
  options.environment[ROVE_EXIT_AT_ONCE_VARIABLE] = L"7";
  ChildProcess server(options);
  ASSERT_TRUE(server.started());
  // A server that does not end in time yields an empty optional, which differs from 7 and fails
  // here instead of passing unnoticed.
  EXPECT_EQ(server.wait_for_exit(START_WAIT_MS), 7u);
  // The process has ended, so the record must already be there: a wait of 0 allows no later
  // arrival.
  const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), 0);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->process_id, server.id());
  EXPECT_EQ(record->bound_port, port);
  EXPECT_FALSE(record->listening_since.has_value()) << "it never listened";
  EXPECT_FALSE(connect_loopback(port).valid());
}

TEST(RoveStandIn, RecordsWhenItBeganToListenAndWhenItAcceptedFirst) {
  const Installation installation(server_only_layout());
  ASSERT_TRUE(installation.ready());
  ASSERT_EQ(create_directory_all(installation.state_dir()), static_cast<DWORD>(ERROR_SUCCESS));
  const std::uint16_t port = unused_loopback_port();
  ChildOptions options = standin_server_options(installation, port);
  constexpr DWORD DELAY_MS = 1500;
  options.environment[ROVE_LISTEN_DELAY_VARIABLE] = std::to_wstring(DELAY_MS);
  // The record's moments come from another process, so the test brackets them with readings of the
  // system time. This one precedes the start, and the server's startup can only lengthen the
  // measured span.
  const std::uint64_t before_start = precise_system_time();
  const ChildProcess server(options);
  ASSERT_TRUE(server.started());

  // This has to be caught within the 1500 ms delay; after it the record would already carry the
  // listening moment.
  const std::optional<RoveRecord> first = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
  ASSERT_TRUE(first.has_value());
  EXPECT_FALSE(first->listening_since.has_value()) << "the first record is written before the delay";
  EXPECT_FALSE(first->first_connection_at.has_value());

  const std::optional<RoveRecord> listening =
      wait_for_rove_record_that(installation.state_dir(), START_WAIT_MS,
                                [](const RoveRecord& record) { return record.listening_since.has_value(); });
  // Read before any assertion, so that it lies as close as possible after the moment the record
  // was seen and still bounds it from above.
  const std::uint64_t seen_listening = precise_system_time();
  ASSERT_TRUE(listening.has_value());
  EXPECT_GE(milliseconds_between(before_start, *listening->listening_since), DELAY_MS) << "taken after the delay";
  EXPECT_LE(*listening->listening_since, seen_listening) << "and before the record was seen";
  EXPECT_FALSE(listening->first_connection_at.has_value()) << "nobody has connected yet";
  EXPECT_EQ(listening->process_id, server.id());
  // The record is written anew as the server advances, and what it said earlier must survive the
  // rewrite.
  EXPECT_EQ(listening->arguments, first->arguments);
  EXPECT_EQ(listening->bound_port, port);

  // Together with the reading after the wait, this encloses the accept: before_connect <=
  // first_connection_at <= seen_accepted.
  const std::uint64_t before_connect = precise_system_time();
  ASSERT_TRUE(connect_loopback(port).valid()) << "it listens";
  const std::optional<RoveRecord> accepted =
      wait_for_rove_record_that(installation.state_dir(), START_WAIT_MS,
                                [](const RoveRecord& record) { return record.first_connection_at.has_value(); });
  const std::uint64_t seen_accepted = precise_system_time();
  ASSERT_TRUE(accepted.has_value());
  EXPECT_EQ(accepted->listening_since, listening->listening_since);
  EXPECT_GE(*accepted->first_connection_at, before_connect);
  EXPECT_LE(*accepted->first_connection_at, seen_accepted);

  // Later connections leave the first moment as it was.
  ASSERT_TRUE(connect_loopback(port).valid());
  // An unchanged value gives no event to wait for, so the server gets a moment in which a wrong
  // rewrite would show, and the record is then read without waiting.
  Sleep(300);
  const std::optional<RoveRecord> later = wait_for_rove_record(installation.state_dir(), 0);
  ASSERT_TRUE(later.has_value());
  EXPECT_EQ(later->first_connection_at, accepted->first_connection_at);
}
