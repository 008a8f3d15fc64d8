/*
 * Two debug loops over WaitForDebugEvent and ContinueDebugEvent: one starts a single program
 * itself, the other follows an already started program together with its descendants. Both must
 * run on the thread that started the program, because the system delivers debug events to that
 * thread alone. Each turn waits for what is left of one overall deadline, closes the event's file
 * handle, chooses a continuation status and resumes the debuggee, which stands still until then.
 */
#include "support/processes/debugged_run.h"

#include "base/unique_handle.h"
#include "support/processes/child_process.h"
#include "support/system/test_constants.h"

namespace {

// The debug events' file handles belong to the debugger.
void close_event_handles(const DEBUG_EVENT& event) {
  if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile != nullptr) {
    CloseHandle(event.u.CreateProcessInfo.hFile);
  }
  if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile != nullptr) {
    CloseHandle(event.u.LoadDll.hFile);
  }
}

}  // namespace

DebuggedEnd run_under_debugger(const std::wstring& program, const std::wstring& arguments, DWORD milliseconds) {
  DebuggedEnd end;
  // CreateProcessW may write into the command line it is given, so it gets a buffer of its own.
  std::wstring command_line = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION created{};
  if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                      DEBUG_ONLY_THIS_PROCESS | CREATE_SUSPENDED, nullptr, nullptr, &startup, &created)) {
    return end;
  }
  const UniqueHandle process(created.hProcess);
  const UniqueHandle thread(created.hThread);
  // The suspended start lets the process enter the job before its code runs. This call also
  // resumes the primary thread; without it the program would never reach its entry.
  run_in_test_job(process.get(), thread.get());
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    DEBUG_EVENT event{};
    // The deadline is tested first because the subtraction is unsigned: with a deadline of 5000
    // and a clock at 5010 it would wrap, and the wait would become 4294967286 ms.
    if (now >= deadline || !WaitForDebugEvent(&event, static_cast<DWORD>(deadline - now))) {
      TerminateProcess(process.get(), 1);
      DebugActiveProcessStop(created.dwProcessId);
      return end;
    }
    close_event_handles(event);
    DWORD continuation = DBG_CONTINUE;
    if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT) {
      const EXCEPTION_RECORD& exception = event.u.Exception.ExceptionRecord;
      if (exception.ExceptionCode == STATUS_FAST_FAIL && exception.NumberParameters > 0) {
        end.fast_fail_code = exception.ExceptionInformation[0];
      }
      if (event.u.Exception.dwFirstChance == 0) {
        end.unhandled_exception = exception.ExceptionCode;
      }
      // The loader's first breakpoint is the debugger's; everything else is
      // the program's own.
      if (exception.ExceptionCode != static_cast<DWORD>(EXCEPTION_BREAKPOINT)) {
        // An ordinary exception that nobody handles is listed twice, once for each chance: an
        // access violation leaves 0xC0000005, 0xC0000005 here and sets unhandled_exception on the
        // second.
        end.exceptions.push_back(exception.ExceptionCode);
        continuation = static_cast<DWORD>(DBG_EXCEPTION_NOT_HANDLED);
      }
    }
    if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      end.exit_code = event.u.ExitProcess.dwExitCode;
      // The exit event needs its answer too: the system finishes with the ended process only after
      // the debugger continues it.
      ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continuation);
      return end;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continuation);
  }
}

std::optional<std::vector<ProcessEnd>> run_tree_under_debugger(const ChildProcess& program, DWORD milliseconds) {
  std::vector<ProcessEnd> ends;
  if (!program.started()) {
    return std::nullopt;
  }
  int running = 0;
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  // The count is zero until the first creation event, so the test comes at the end of the loop. A
  // program that starts one child takes the count through 1, 2, 1, 0.
  do {
    const ULONGLONG now = GetTickCount64();
    DEBUG_EVENT event{};
    if (now >= deadline || !WaitForDebugEvent(&event, static_cast<DWORD>(deadline - now))) {
      // The ends gathered so far are dropped, so a caller never takes a partial list for the whole
      // tree.
      return std::nullopt;
    }
    close_event_handles(event);
    DWORD continuation = DBG_CONTINUE;
    if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT) {
      ++running;
    } else if (event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT) {
      --running;
      ends.push_back({event.dwProcessId, event.u.ExitProcess.dwExitCode});
    } else if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
               event.u.Exception.ExceptionRecord.ExceptionCode != static_cast<DWORD>(EXCEPTION_BREAKPOINT)) {
      // Each process's loader breaks once for the debugger; every other
      // exception is the program's own.
      continuation = static_cast<DWORD>(DBG_EXCEPTION_NOT_HANDLED);
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, continuation);
  } while (running > 0);
  return ends;
}
