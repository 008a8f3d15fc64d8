// The server launch where the system refuses or is watched: its calls are
// failed or recorded through the test program's import table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/unique_handle.h"
#include "server/launch.h"
#include "server/readiness.h"
#include "support/launcher/installation.h"
#include "support/launcher/loopback.h"
#include "support/launcher/server_end.h"
#include "support/seam/import_patch.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"

namespace {

using CreateJobHook = Hook<"kernel32.dll", "CreateJobObjectW", decltype(CreateJobObjectW)>;
using SetJobInformationHook = Hook<"kernel32.dll", "SetInformationJobObject", decltype(SetInformationJobObject)>;
using AssignToJobHook = Hook<"kernel32.dll", "AssignProcessToJobObject", decltype(AssignProcessToJobObject)>;
using DuplicateHandleHook = Hook<"kernel32.dll", "DuplicateHandle", decltype(DuplicateHandle)>;
using CreateProcessHook = Hook<"kernel32.dll", "CreateProcessW", decltype(CreateProcessW)>;

// The test's own standard handles for its length: all three set to an open
// file, or all three none.
class StandardHandles {
 public:
  // The three current handles are read before the body replaces them, so the destructor can put
  // them back. NUL is opened without security attributes, so its handle is not inheritable: a
  // launch that passed it on unchanged would show up as passing a handle that cannot be inherited.
  explicit StandardHandles(bool present)
      : input_(GetStdHandle(STD_INPUT_HANDLE)),
        output_(GetStdHandle(STD_OUTPUT_HANDLE)),
        error_(GetStdHandle(STD_ERROR_HANDLE)),
        null_device_(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr)) {
    // NUL is opened in both cases, so own() gives a handle to compare with even when the standard
    // handles are set to null.
    const HANDLE handle = present ? null_device_.get() : nullptr;
    SetStdHandle(STD_INPUT_HANDLE, handle);
    SetStdHandle(STD_OUTPUT_HANDLE, handle);
    SetStdHandle(STD_ERROR_HANDLE, handle);
  }
  // A second copy would restore the saved handles a second time, possibly in the middle of another
  // object's use.
  StandardHandles(const StandardHandles&) = delete;
  StandardHandles& operator=(const StandardHandles&) = delete;
  ~StandardHandles() {
    // The body runs before null_device_ is destroyed, so the process never has a closed handle as
    // a standard handle.
    SetStdHandle(STD_INPUT_HANDLE, input_);
    SetStdHandle(STD_OUTPUT_HANDLE, output_);
    SetStdHandle(STD_ERROR_HANDLE, error_);
  }

  [[nodiscard]] HANDLE own() const { return null_device_.get(); }

 private:
  // The three saved handles are borrowed: they are put back, never closed here.
  HANDLE input_;
  HANDLE output_;
  HANDLE error_;
  UniqueFileHandle null_device_;
};

// One CreateProcessW call as the launcher made it.
struct ProcessCreation {
  // A null pointer is stored as the text "(null)", so a missing argument differs from an empty
  // one.
  std::wstring application_name;
  std::wstring command_line;
  // For the pointer arguments kept as bool, only whether one was given is recorded; what they
  // point to belongs to the caller and need not outlive the call.
  bool process_attributes = false;
  bool thread_attributes = false;
  BOOL inherit_handles = FALSE;
  DWORD creation_flags = 0;
  bool environment = false;
  bool current_directory = false;
  // A shallow copy: its handles and pointers are values to compare after the call, not to use,
  // since the launcher may have closed or freed what they refer to.
  STARTUPINFOW startup{};
  // Whether the standard handles it passed could be inherited at that moment.
  bool handles_inheritable = false;
};

// GetHandleInformation fails for a null handle, so null counts as not inheritable.
bool inheritable(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) && (flags & HANDLE_FLAG_INHERIT) != 0;
}

// Records every CreateProcessW call and passes it on to the system.
CreateProcessHook::Behaviour record_into(std::vector<ProcessCreation>& calls) {
  // The list is captured by reference, so it must outlive the hook. The tests declare it before
  // the inner block that holds the hook.
  return [&calls](LPCWSTR application, LPWSTR command_line, LPSECURITY_ATTRIBUTES process_attributes,
                  LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit, DWORD flags, LPVOID environment,
                  LPCWSTR directory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION created) {
    ProcessCreation call;
    call.application_name = application != nullptr ? application : L"(null)";
    // Copied before the real call, because CreateProcessW may write to the command line buffer it
    // is given.
    call.command_line = command_line != nullptr ? command_line : L"(null)";
    call.process_attributes = process_attributes != nullptr;
    call.thread_attributes = thread_attributes != nullptr;
    call.inherit_handles = inherit;
    call.creation_flags = flags;
    call.environment = environment != nullptr;
    call.current_directory = directory != nullptr;
    call.startup = *startup;
    // Asked before the real call, while the launcher still holds these handles open. Later the
    // same values could be closed or stand for something else.
    call.handles_inheritable =
        inheritable(startup->hStdInput) && inheritable(startup->hStdOutput) && inheritable(startup->hStdError);
    // Recorded before the system is called, so a creation that then fails is in the list too.
    calls.push_back(call);
    return CreateProcessHook::real(application, command_line, process_attributes, thread_attributes, inherit, flags,
                                   environment, directory, startup, created);
  };
}

class LaunchFaults : public testing::Test {
 protected:
  // A fatal failure here makes gtest skip the test body, so no test launches from an incomplete
  // installation.
  void SetUp() override { ASSERT_TRUE(installation_.ready()); }

  Installation installation_{server_only_layout()};
  // Initialised from installation_, so it has to stay declared after it.
  LocalPaths paths_ = local_paths(installation_.directory(), installation_.local_app_data());
  std::uint16_t port_ = unused_loopback_port();
};

}  // namespace

TEST_F(LaunchFaults, AFailingJobCallLeavesTheServerStartedAndTheLauncherGoingOn) {
  struct Case {
    const char* what;
    // A function and not an installed hook, so that building the table changes nothing and each
    // row's fault exists only during its own launch.
    std::function<Installed()> fault;
    // Whether the server is expected to be a member of a job after the launch.
    bool in_job;
  };
  const Case cases[] = {
      {"CreateJobObjectW gives null",
       [] { return install<CreateJobHook>(failing_with(HANDLE(nullptr), ERROR_ACCESS_DENIED)); }, false},
      {"CreateJobObjectW gives INVALID_HANDLE_VALUE",
       [] { return install<CreateJobHook>(failing_with(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED)); }, false},
      // The server is assigned all the same, to a job without effect.
      {"SetInformationJobObject fails",
       [] { return install<SetJobInformationHook>(failing_with(FALSE, ERROR_ACCESS_DENIED)); }, true},
      {"AssignProcessToJobObject fails",
       [] { return install<AssignToJobHook>(failing_with(FALSE, ERROR_ACCESS_DENIED)); }, false},
  };
  // A child normally joins the job its parent is in. If the test itself runs in one, every server
  // would be found in a job whatever the launcher did, so the membership check says nothing and is
  // recorded as skipped.
  const bool membership_hidden = test_process_in_job();
  SkippedRows skipped;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint16_t port = unused_loopback_port();
    std::optional<ServerProcess> server;
    {
      // Lives for the launch alone; the checks after the block run without it.
      const Installed fault = c.fault();
      server = launch_server(paths_, port);
    }
    // Set up before the first assertion, so that it also covers an early return. Declared after
    // server, it is destroyed before it.
    const ServerEnd end{server};
    ASSERT_TRUE(server.has_value()) << "the server is started";
    if (membership_hidden) {
      skipped.add(std::string(c.what) + ": whether the server is in a job", JOB_MEMBERSHIP_HIDDEN);
    } else {
      BOOL in_job = FALSE;
      // A null job handle asks about membership in any job, which is why a job around the test
      // process would spoil the answer.
      ASSERT_TRUE(IsProcessInJob(server->process.get(), nullptr, &in_job));
      EXPECT_EQ(in_job != FALSE, c.in_job);
    }
    wait_until_ready(port);
    EXPECT_TRUE(connect_loopback(port).valid()) << "the server runs and listens";
  }
  skipped.report();
}

TEST_F(LaunchFaults, AStandardHandleThatCannotBeCopiedMeansNoLaunchAndNoJob) {
  // The launcher copies only handles it has: with none set it would make no copy, and the chosen
  // failure would never happen.
  const StandardHandles handles(true);
  // Failing a later copy matters as well: at 3, two copies have already been made when the launch
  // has to give up.
  for (const int failing : {1, 2, 3}) {
    SCOPED_TRACE("copy " + std::to_string(failing) + " of 3 fails");
    std::vector<ProcessCreation> creations;
    int jobs = 0;
    std::optional<ServerProcess> server;
    {
      const DuplicateHandleHook copies(failing_on_call<DuplicateHandleHook>(failing, FALSE, ERROR_NOT_ENOUGH_MEMORY));
      const CreateProcessHook process(record_into(creations));
      // The real job is still created, so a launcher that got this far would go on as usual and be
      // caught by the count.
      const CreateJobHook job([&jobs](LPSECURITY_ATTRIBUTES attributes, LPCWSTR name) {
        ++jobs;
        return CreateJobHook::real(attributes, name);
      });
      server = launch_server(paths_, port_);
    }
    const ServerEnd end{server};
    EXPECT_FALSE(server.has_value());
    EXPECT_TRUE(creations.empty()) << "no process is created";
    EXPECT_EQ(jobs, 0) << "no job is created";
  }
}

TEST_F(LaunchFaults, CreatesTheProcessWithExactlyItsArguments) {
  ASSERT_EQ(paths_.assets_dir.find(L' '), std::wstring::npos) << "the expected command line has no quoted paths";
  ASSERT_EQ(paths_.state_dir.find(L' '), std::wstring::npos);
  const std::wstring expected_command_line = L"\"" + paths_.server_exe + L"\" serve " + paths_.assets_dir +
                                             L" --addr 127.0.0.1 --port " + std::to_wstring(port_) + L" --state-dir " +
                                             paths_.state_dir;
  for (const bool standard_handles : {true, false}) {
    SCOPED_TRACE(standard_handles ? "with standard handles" : "without standard handles");
    const StandardHandles handles(standard_handles);
    std::vector<ProcessCreation> creations;
    std::vector<std::string> copies;
    std::optional<ServerProcess> server;
    {
      const CreateProcessHook process(record_into(creations));
      const DuplicateHandleHook copy([&copies](HANDLE from_process, HANDLE handle, HANDLE to_process, LPHANDLE made,
                                               DWORD access, BOOL inherit, DWORD options) {
        // Each copy becomes one line of text, so a single comparison covers count, order and
        // arguments, and a mismatch prints readably. GetCurrentProcess returns a constant pseudo
        // handle, so comparing by value works.
        copies.push_back(std::string(from_process == GetCurrentProcess() && to_process == GetCurrentProcess()
                                         ? "within the launcher"
                                         : "across processes") +
                         ", access " + std::to_string(access) + ", inherit " + std::to_string(inherit) + ", options " +
                         std::to_string(options));
        return DuplicateHandleHook::real(from_process, handle, to_process, made, access, inherit, options);
      });
      server = launch_server(paths_, port_);
    }
    const ServerEnd end{server};
    ASSERT_TRUE(server.has_value());
    // DUPLICATE_SAME_ACCESS is 2, so the line ends in "options 2". With it the access argument is
    // ignored, hence access 0. Closing the source as well would give 3 and fail.
    const std::string same_access_copy =
        "within the launcher, access 0, inherit 1, options " + std::to_string(DUPLICATE_SAME_ACCESS);
    // The vector holds the same line three times with standard handles and is empty without them.
    EXPECT_EQ(copies, std::vector<std::string>(standard_handles ? 3 : 0, same_access_copy))
        << "an inheritable copy of each standard handle, with the same access";
    ASSERT_EQ(creations.size(), 1u);
    const ProcessCreation& call = creations.front();
    EXPECT_EQ(call.application_name, paths_.server_exe);
    EXPECT_EQ(call.command_line, expected_command_line) << utf8_from_wide(call.command_line);
    EXPECT_FALSE(call.process_attributes);
    EXPECT_FALSE(call.thread_attributes);
    EXPECT_EQ(call.inherit_handles, TRUE);
    // Compared as a whole, so any further flag fails, such as one that starts the server suspended
    // or lets it break away from a job.
    EXPECT_EQ(call.creation_flags, static_cast<DWORD>(CREATE_UNICODE_ENVIRONMENT));
    EXPECT_FALSE(call.environment) << "the server gets the launcher's environment";
    EXPECT_FALSE(call.current_directory) << "the server starts in the launcher's current directory";

    const STARTUPINFOW& startup = call.startup;
    // The size of STARTUPINFOW in a 64-bit build. The extended form of the structure is larger and
    // would not match.
    EXPECT_EQ(startup.cb, 104u);
    EXPECT_EQ(startup.lpReserved, nullptr);
    EXPECT_EQ(startup.lpDesktop, nullptr);
    EXPECT_EQ(startup.lpTitle, nullptr);
    // The fields are combined with OR, so the result is zero only if each of them is.
    EXPECT_EQ(startup.dwX | startup.dwY | startup.dwXSize | startup.dwYSize, 0u);
    EXPECT_EQ(startup.dwXCountChars | startup.dwYCountChars | startup.dwFillAttribute, 0u);
    EXPECT_EQ(startup.wShowWindow, 0);
    EXPECT_EQ(startup.cbReserved2, 0);
    EXPECT_EQ(startup.lpReserved2, nullptr);
    if (standard_handles) {
      EXPECT_EQ(startup.dwFlags, static_cast<DWORD>(STARTF_USESTDHANDLES));
      // All three standard handles are the same NUL handle in this round, so one comparison value
      // serves for all. It is still open, so no copy can have received the same value.
      for (const HANDLE given : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
        EXPECT_NE(given, nullptr);
        EXPECT_NE(given, handles.own()) << "the server gets copies, not the launcher's own handles";
      }
      EXPECT_TRUE(call.handles_inheritable) << "the copies are inheritable";
    } else {
      EXPECT_EQ(startup.dwFlags, 0u);
      EXPECT_EQ(startup.hStdInput, nullptr);
      EXPECT_EQ(startup.hStdOutput, nullptr);
      EXPECT_EQ(startup.hStdError, nullptr);
    }
  }
}

// The server's job, seen from outside: how CreateJobObjectW was asked for
// it, the limits the system was given for it, and, where the system reports
// them back (Wine 8 reports none), the limits the job has. It is anonymous,
// with default security, so that no other launcher or process can open or
// share it, and its one limit is to end its members when its last handle
// closes.
TEST_F(LaunchFaults, TheServersJobIsAnonymousWithTheKillOnCloseLimitAndNoOther) {
  struct JobRequest {
    bool attributes;
    bool name;
    // Kept as a value and not closed here. It is queried after the launch, while the server is
    // still held.
    HANDLE made;
  };
  struct LimitsGiven {
    HANDLE job;
    JOBOBJECTINFOCLASS kind;
    DWORD length;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
  };
  std::vector<JobRequest> jobs;
  std::vector<LimitsGiven> given;
  std::optional<ServerProcess> server;
  {
    const CreateJobHook creation([&jobs](LPSECURITY_ATTRIBUTES attributes, LPCWSTR name) {
      const HANDLE made = CreateJobHook::real(attributes, name);
      jobs.push_back({attributes != nullptr, name != nullptr, made});
      return made;
    });
    const SetJobInformationHook setting(
        [&given](HANDLE job, JOBOBJECTINFOCLASS kind, LPVOID information, DWORD length) {
          // The limits start as zero and at most their own size is copied. If only 64 bytes were
          // given, 64 would be copied and the rest would stay zero, so the length is checked
          // separately below.
          LimitsGiven call{job, kind, length, {}};
          std::memcpy(&call.limits, information, std::min<size_t>(length, sizeof call.limits));
          given.push_back(call);
          return SetJobInformationHook::real(job, kind, information, length);
        });
    server = launch_server(paths_, port_);
  }
  const ServerEnd end{server};
  ASSERT_TRUE(server.has_value());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_FALSE(jobs.front().attributes) << "default security: the handle is not inherited";
  EXPECT_FALSE(jobs.front().name) << "a named job would be shared by every launcher that opens the name";
  ASSERT_EQ(given.size(), 1u);
  // The limit must be set on the very job that was created.
  EXPECT_EQ(given.front().job, jobs.front().made);
  // The kill-on-close limit is accepted only through the extended limit information, not the basic
  // one.
  EXPECT_EQ(given.front().kind, JobObjectExtendedLimitInformation);
  EXPECT_EQ(given.front().length, 144u);
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION expected{};
  expected.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  EXPECT_EQ(given.front().limits.BasicLimitInformation.LimitFlags,
            static_cast<DWORD>(JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE));
  EXPECT_EQ(std::memcmp(&given.front().limits, &expected, sizeof expected), 0) << "every other field is zero";
  const HANDLE job = jobs.front().made;
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  // Needs the job's handle still open, so it has to come before end and server are destroyed.
  ASSERT_TRUE(
      QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr));
  // One member also means that the launching process is not in the job; otherwise closing the last
  // handle would end it together with the server.
  EXPECT_EQ(accounting.ActiveProcesses, 1u) << "the server alone";
  SkippedRows skipped;
  if (running_under_wine()) {
    skipped.add("the limits the job reports", "Wine 8 reports no limits of a job");
  } else {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    ASSERT_TRUE(QueryInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits, nullptr));
    EXPECT_EQ(limits.BasicLimitInformation.LimitFlags, static_cast<DWORD>(JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE));
  }
  skipped.report();
}
