/*
 * Starts a child program with a chosen environment and standard error stream, and ends it with the
 * test at the latest. The constructor prepares the stream, command line and environment, then
 * creates the process by one of two routes; both pass through run_in_test_job, which sets the main
 * thread going. process_ stays empty when the start fails. error_text later reads from error_file_
 * or error_reader_, whichever the constructor set up.
 */
#include "support/processes/child_process.h"

#include <cstdio>
#include <vector>

#include "base/text.h"
#include "launcher/installation_paths.h"
#include "support/processes/native_process.h"
#include "support/system/files.h"

namespace {

// The test's own environment with the changes applied, as CreateProcessW takes it: each entry ends
// in a null and one more null ends the block, as in "A=1\0B=2\0\0".
std::wstring environment_block(const std::map<std::wstring, std::optional<std::wstring>>& changes) {
  std::map<std::wstring, std::wstring> variables;
  const wchar_t* const strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; *entry != L'\0'; entry += wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    // The search skips the first character because Windows keeps entries such as "=C:=C:\dir",
    // whose name "=C:" itself begins with an equals sign.
    const size_t equals = text.find(L'=', 1);
    if (equals != std::wstring_view::npos) {
      variables[std::wstring(text.substr(0, equals))] = std::wstring(text.substr(equals + 1));
    }
  }
  FreeEnvironmentStringsW(const_cast<wchar_t*>(strings));
  // Every spelling of the name is erased before the new value goes in, so setting PATH over an
  // inherited Path leaves one entry. A change without a value only erases.
  for (const auto& [name, value] : changes) {
    // Names compare without regard to case.
    for (auto it = variables.begin(); it != variables.end();) {
      it = CompareStringOrdinal(it->first.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL ? variables.erase(it)
                                                                                             : std::next(it);
    }
    if (value) {
      variables[name] = *value;
    }
  }
  std::wstring block;
  for (const auto& [name, value] : variables) {
    block += name + L"=" + value;
    block += L'\0';
  }
  block += L'\0';
  return block;
}

HANDLE inheritable(HANDLE handle) {
  SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

// The error mode passes to every process started from here on, and from
// them to theirs: a program that a test makes crash ends at once, with no
// crash dialog to wait on it.
void no_crash_dialogs() { SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX); }

// The job of run_in_test_job, made on first use; its handle is closed by
// the system when the test program ends.
HANDLE test_job() {
  static const UniqueHandle job = [] {
    UniqueHandle made(CreateJobObjectW(nullptr, nullptr));
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // Closing the job's last handle ends the processes in it, which covers a test program that
    // crashes. With silent breakaway, processes that those children start stay outside the job.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK;
    if (made && !SetInformationJobObject(made.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      made.reset();
    }
    return made;
  }();
  return job.get();
}

}  // namespace

// Assigning comes before resuming, so that a suspended child runs none of its code outside the
// job. The thread is resumed even when assigning fails; otherwise the child would hang.
bool run_in_test_job(HANDLE process, HANDLE thread) {
  const bool assigned = test_job() != nullptr && AssignProcessToJobObject(test_job(), process);
  if (!assigned) {
    std::fprintf(stderr, "run_in_test_job: process %lu is not in the test's job: error %lu\n", GetProcessId(process),
                 GetLastError());
  }
  ResumeThread(thread);
  return assigned;
}

ChildProcess::ChildProcess(const ChildOptions& options) {
  no_crash_dialogs();
  // Closes the test's own writing end when the constructor returns. Left open, it would keep the
  // reading loop in error_text waiting after the child has ended.
  UniqueHandle error_writer;
  if (options.error_stream == ErrorStream::Pipe || options.error_stream == ErrorStream::ClosedPipe) {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    // Both ends start out not inheritable and only the writing end is then marked, so the child
    // gets no reading end that would keep a ClosedPipe open.
    CreatePipe(&read_end, &write_end, nullptr, 1 << 16);
    error_reader_.reset(read_end);
    error_writer.reset(inheritable(write_end));
    if (options.error_stream == ErrorStream::ClosedPipe) {
      // With no reading end left, the child's writes to its standard error fail.
      error_reader_.reset();
    }
  } else if (options.error_stream == ErrorStream::File) {
    static unsigned counter = 0;
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    error_file_ = std::wstring(temp, length) + L"lumatrove-stderr-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                  std::to_wstring(counter++) + L".txt";
    error_writer.reset(inheritable(CreateFileW(error_file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)));
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = error_writer.get();
  // The quotes keep a program path with spaces together as one argument; options.arguments is
  // appended as it stands, so the caller does any quoting there.
  std::wstring command_line = L"\"" + options.program + L"\"";
  if (!options.arguments.empty()) {
    command_line += L" " + options.arguments;
  }
  std::wstring environment = environment_block(options.environment);
  // MAX_PATH is 260 and counts the terminating null, so a path of 259 characters still goes to
  // CreateProcessW and one of 260 does not.
  if (options.program.size() >= MAX_PATH) {
    // Wine's CreateProcessW refuses such a path; the service beneath it
    // starts the program from where it is, so that it sees its own long path.
    NativeProcess created = create_process_natively(options.program, command_line, environment,
                                                    options.current_directory, error_writer.get());
    if (created.process) {
      run_in_test_job(created.process.get(), created.thread.get());
      id_ = GetProcessId(created.process.get());
      main_thread_id_ = GetThreadId(created.thread.get());
      process_ = std::move(created.process);
    }
    return;
  }
  PROCESS_INFORMATION created{};
  if (CreateProcessW(
          options.program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
          CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | (options.debugged ? DEBUG_PROCESS : 0), environment.data(),
          options.current_directory.empty() ? nullptr : options.current_directory.c_str(), &startup, &created)) {
    const UniqueHandle thread(created.hThread);
    process_.reset(created.hProcess);
    run_in_test_job(process_.get(), thread.get());
    id_ = created.dwProcessId;
    main_thread_id_ = created.dwThreadId;
    return;
  }
  // The test sees only that it did not start; the reason goes to its output.
  const DWORD error = GetLastError();
  std::fprintf(stderr, "ChildProcess: %s did not start: error %lu\n", utf8_from_wide(options.program).c_str(),
               static_cast<unsigned long>(error));
}

ChildProcess::~ChildProcess() {
  if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.get(), 0xDEAD);
    // TerminateProcess returns before the process is gone. The error file was opened without
    // delete sharing, so DeleteFileW below would fail while the child still held it.
    WaitForSingleObject(process_.get(), 5000);
  }
  if (!error_file_.empty()) {
    DeleteFileW(error_file_.c_str());
  }
}

// Zero milliseconds only polls. The exit code is read after the wait succeeds, since a running
// process would report STILL_ACTIVE.
std::optional<DWORD> ChildProcess::wait_for_exit(DWORD milliseconds) {
  if (WaitForSingleObject(process_.get(), milliseconds) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD status = 0;
  GetExitCodeProcess(process_.get(), &status);
  return status;
}

// A file is read afresh on each call, but a pipe gives its text once, and the call blocks until
// the writing end closes.
std::string ChildProcess::error_text() {
  if (!error_file_.empty()) {
    return read_file(error_file_).value_or("");
  }
  std::string text;
  if (error_reader_) {
    // The child holds the only writing end once it runs; its end closes the pipe.
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(error_reader_.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
      text.append(buffer, read);
    }
  }
  return text;
}

std::wstring build_directory() { return install_dir(); }

// A process is signaled once it ends, so a zero wait that times out means it still runs; an id
// that cannot be opened counts as not running.
bool process_running(DWORD process_id) {
  const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
  return process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}
