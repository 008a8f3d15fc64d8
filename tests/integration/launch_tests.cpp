/*
 * Runs the launch code against real processes and checks what it builds and what it starts. The
 * first test is a pure table for application_name. The others lay out an Installation, derive
 * LocalPaths from its directories, start the server through start_server_process or launch_server,
 * and hold a ServerEnd beside the result. Evidence comes from the process handle, from the
 * directories on disk and from the record that wait_for_rove_record reads in the state directory.
 */
#include <gtest/gtest.h>

#include "base/file_system.h"
#include "base/path.h"
#include "base/text.h"
#include "server/launch.h"
#include "server/readiness.h"
#include "support/launcher/installation.h"
#include "support/launcher/loopback.h"
#include "support/launcher/server_end.h"
#include "support/system/current_directory.h"
#include "support/system/files.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"

TEST(ApplicationName, MakesOnlyRelativePathsAbsolute) {
  using namespace std::string_literals;
  const std::wstring here = current_directory();
  // The first two characters, such as "C:", complete a path that has a root but no drive: with the
  // current directory C:\work, \Apps\rove.exe becomes C:\Apps\rove.exe, not C:\work\Apps\rove.exe.
  const std::wstring drive = here.substr(0, 2);
  struct Case {
    std::wstring server_exe;
    std::optional<std::wstring> expected;
  };
  // Paths that are already absolute must come back character for character: forward slashes stay
  // and ".." is not folded. The last row needs the s suffix, because a plain literal would end at
  // its NUL and test the shorter path C:\Apps\ro.
  const Case cases[] = {
      {L".\\rove.exe", join_path(here, L"rove.exe")},
      {L"rove.exe", join_path(here, L"rove.exe")},
      {L"C:\\Apps\\L\\rove.exe", L"C:\\Apps\\L\\rove.exe"},
      {L"C:/Apps/L/rove.exe", L"C:/Apps/L/rove.exe"},
      {L"C:\\Apps\\..\\L\\rove.exe", L"C:\\Apps\\..\\L\\rove.exe"},
      {L"\\\\server\\share\\rove.exe", L"\\\\server\\share\\rove.exe"},
      {L"\\\\?\\C:\\Apps\\L\\rove.exe", L"\\\\?\\C:\\Apps\\L\\rove.exe"},
      {L"\\Apps\\rove.exe", drive + L"\\Apps\\rove.exe"},
      {L"C:\\Apps\\ro\0ve.exe"s, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(application_name(c.server_exe), c.expected) << quoted_text(std::wstring_view(c.server_exe));
  }
}

TEST(StartServerProcess, GivesNoneWhenTheServerCannotBeStarted) {
  struct Case {
    const char* what;
    ServerProgram server;
    std::wstring state_dir_suffix;
  };
  using namespace std::string_literals;
  const Case cases[] = {
      {"missing", ServerProgram::Missing, L""},
      {"not a program", ServerProgram::NotExecutable, L""},
      {"a NUL in an argument", ServerProgram::StandIn, L"\0x"s},
  };
  for (const Case& c : cases) {
    InstallationOptions options = server_only_layout();
    options.server = c.server;
    const Installation installation(options);
    ASSERT_TRUE(installation.ready()) << c.what;
    LocalPaths paths = local_paths(installation.directory(), installation.local_app_data());
    // Empty for the first two rows, so their paths stay as built; the third row puts a NUL into
    // the state directory while its server program is a runnable one.
    paths.state_dir += c.state_dir_suffix;
    std::optional<ServerProcess> server = start_server_process(paths, unused_loopback_port());
    const ServerEnd end{server};
    EXPECT_FALSE(server.has_value()) << c.what;
  }
}

TEST(LaunchServer, CreatesTheDataDirectoriesAndContainsTheServer) {
  const Installation installation(server_only_layout());
  ASSERT_TRUE(installation.ready());
  const LocalPaths paths = local_paths(installation.directory(), installation.local_app_data());
  const std::uint16_t port = unused_loopback_port();
  std::optional<ServerProcess> server = launch_server(paths, port);
  const ServerEnd end{server};
  ASSERT_TRUE(server.has_value());
  EXPECT_TRUE(is_directory(installation.state_dir()));
  EXPECT_TRUE(is_directory(installation.logs_dir()));
  SkippedRows skipped;
  // A child normally joins its parent's job, so when the tests themselves run in one, the query
  // below would be true whatever launch_server did. The row is then recorded as skipped.
  if (test_process_in_job()) {
    skipped.add("the server is in a job", JOB_MEMBERSHIP_HIDDEN);
  } else {
    BOOL in_job = FALSE;
    // A null job handle asks whether the process is in any job at all.
    ASSERT_TRUE(IsProcessInJob(server->process.get(), nullptr, &in_job));
    EXPECT_TRUE(in_job);
  }
  const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), 10000);
  ASSERT_TRUE(record.has_value());
  // Ties the record to the process just started, so a record written by another one cannot satisfy
  // the test.
  EXPECT_EQ(record->process_id, GetProcessId(server->process.get()));
  EXPECT_EQ(record->bound_port, port);
  skipped.report();
}

TEST(LaunchServer, StartsTheServerEvenWhenItsDirectoriesCannotBeCreated) {
  const Installation installation(server_only_layout());
  ASSERT_TRUE(installation.ready());
  // A file where the data folder must go.
  ASSERT_TRUE(write_file(installation.local_app_data() + L"\\lumatrove", "in the way"));
  const LocalPaths paths = local_paths(installation.directory(), installation.local_app_data());
  const std::uint16_t port = unused_loopback_port();
  std::optional<ServerProcess> server = launch_server(paths, port);
  const ServerEnd end{server};
  ASSERT_TRUE(server.has_value());
  EXPECT_FALSE(exists(installation.state_dir()));
  EXPECT_FALSE(exists(installation.logs_dir()));
  // Returns nothing, and also returns once its attempts run out, so the connect below is what
  // decides.
  wait_until_ready(port);
  EXPECT_TRUE(connect_loopback(port).valid()) << "the server listens without its state directory";
}

TEST(LaunchServer, PassesARelativeInstallationAsBuiltAndStartsItsAbsoluteForm) {
  const Installation installation(server_only_layout());
  ASSERT_TRUE(installation.ready());
  // Declared outside the block, so the process handle outlives the change of current directory.
  std::optional<ServerProcess> server;
  {
    // "." names the installation just while this directory is current, so the launch has to happen
    // inside the block.
    const ScopedCurrentDirectory in_installation(installation.directory());
    ASSERT_TRUE(in_installation.entered());
    server = launch_server(local_paths(L".", installation.local_app_data()), unused_loopback_port());
  }
  const ServerEnd end{server};
  ASSERT_TRUE(server.has_value());
  wchar_t image[1024] = {};
  // Capacity in characters on entry; on success, the length written without the terminating NUL,
  // which the string below is built from.
  DWORD length = 1024;
  ASSERT_TRUE(QueryFullProcessImageNameW(server->process.get(), 0, image, &length));
  EXPECT_EQ(std::wstring(image, length), installation.directory() + L"\\rove.exe");
  const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), 10000);
  ASSERT_TRUE(record.has_value());
  // Checked with ASSERT because the lines below index the vector. The program itself counts as
  // argument 0, "serve" as 1 and the assets folder as 2.
  ASSERT_EQ(record->arguments.size(), 9u);
  EXPECT_EQ(record->arguments[0], L".\\rove.exe");
  EXPECT_EQ(record->arguments[2], L".\\assets");
  // The raw line shows the quoting that parsed arguments lose: the program is quoted, .\assets is
  // not. The comparison stops before the port, which differs from run to run.
  EXPECT_TRUE(record->command_line.starts_with(L"\".\\rove.exe\" serve .\\assets --addr 127.0.0.1 --port "))
      << utf8_from_wide(record->command_line);
}
