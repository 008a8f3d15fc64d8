/*
 * Drives ShutdownHandler with events and a real child process in the server's place. Each test
 * that has a server moves its handles into the handler, sends events, and compares the ControlFlow
 * written back. What happened to the process is seen through a separate handle that the handler
 * never receives, so it can still be watched once the handler has closed its own.
 */
#include <gtest/gtest.h>

#include <vector>

#include "main/shutdown_handler.h"
#include "support/processes/child_process.h"
#include "support/seam/import_patch.h"
#include "support/system/test_constants.h"

namespace {

// A long-running child standing in for the local server: the handles the
// handler gets, and a handle of the test's own to watch and end it.
struct StandInServer {
  std::optional<ServerProcess> handles;
  UniqueHandle watch;
  // Plain copies of the handle values, not owned here. They serve to recognise the handles after
  // ownership has moved to the handler, and must not be closed through these fields.
  HANDLE raw_process = nullptr;
  HANDLE raw_thread = nullptr;

  // On failure the handles stay empty, which is why the tests assert on them first.
  StandInServer() {
    const std::wstring program = build_directory() + L"\\long_running.exe";
    // A writable string, because CreateProcessW may modify the command line buffer it is given.
    // The quotes keep a build directory with spaces in one argument.
    std::wstring command_line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    // Suspended, so the child runs none of its code before run_in_test_job gets it.
    if (!CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        nullptr, &startup, &created)) {
      return;
    }
    run_in_test_job(created.hProcess, created.hThread);
    raw_process = created.hProcess;
    raw_thread = created.hThread;
    handles = ServerProcess{UniqueHandle(created.hProcess), UniqueHandle(created.hThread)};
    HANDLE duplicate = nullptr;
    // A second handle to the same process object: closing the handler's handle leaves this one
    // usable, with the same access rights.
    DuplicateHandle(GetCurrentProcess(), created.hProcess, GetCurrentProcess(), &duplicate, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    watch.reset(duplicate);
  }
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;
  // Ends a child that a test left running; for one that has already ended the call merely fails.
  // The code differs from the handler's 1, so the two endings cannot be confused.
  ~StandInServer() {
    if (watch) {
      TerminateProcess(watch.get(), 0xDEAD);
    }
  }

  // A zero time-out makes this a poll: a process handle is signalled once the process has ended,
  // so a time-out means it still runs.
  [[nodiscard]] bool running() const { return WaitForSingleObject(watch.get(), 0) == WAIT_TIMEOUT; }

  // Waits first, since the exit code of a running process is just a still-active marker. None
  // after END_WAIT_MS compares unequal to the expected code, so the test fails instead of hanging.
  [[nodiscard]] std::optional<DWORD> exit_code_after_wait() const {
    if (WaitForSingleObject(watch.get(), END_WAIT_MS) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(watch.get(), &code);
    return code;
  }
};

// The query fails for a closed value. Windows may give that value to a new handle later, so ask
// right after the release.
bool is_open_handle(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

}  // namespace

TEST(ShutdownHandler, ACloseRequestTerminatesTheServerWithCodeOneAndAsksForExitZero) {
  StandInServer server;
  ASSERT_TRUE(server.handles);
  ShutdownHandler handler(std::move(server.handles));
  // Starts as wait, so the exit request seen below must have been written by the handler.
  ControlFlow flow = ControlFlow::wait();
  handler(CloseRequested{nullptr}, flow);
  EXPECT_EQ(flow, ControlFlow::exit_with_code(0));
  EXPECT_EQ(server.exit_code_after_wait(), 1u);

  // A second request before the loop has ended: terminated again, with the
  // same handle and code, harmlessly. The first termination fixed the exit
  // code, so the call itself is what shows.
  struct Termination {
    HANDLE process;
    UINT code;
  };
  std::vector<Termination> terminations;
  using TerminateHook = Hook<"kernel32.dll", "TerminateProcess", decltype(TerminateProcess)>;
  // Declared after the vector it fills and after the server, so it is destroyed before both.
  const TerminateHook hook([&](HANDLE process, UINT code) {
    terminations.push_back({process, code});
    return TerminateHook::real(process, code);
  });
  flow = ControlFlow::wait();
  handler(CloseRequested{nullptr}, flow);
  EXPECT_EQ(flow, ControlFlow::exit_with_code(0));
  ASSERT_EQ(terminations.size(), 1u);
  EXPECT_EQ(terminations[0].process, server.raw_process);
  EXPECT_EQ(terminations[0].code, 1u);
  EXPECT_EQ(server.exit_code_after_wait(), 1u);
  EXPECT_TRUE(is_open_handle(server.raw_process)) << "the handler keeps the server until it is released";
}

TEST(ShutdownHandler, EveryOtherEventOnlyAsksToWait) {
  StandInServer server;
  ASSERT_TRUE(server.handles);
  ShutdownHandler handler(std::move(server.handles));
  // An arbitrary value, not a window the test created.
  const HWND window = reinterpret_cast<HWND>(0x1234);
  const Event others[] = {
      LoopStarted{},
      WindowResized{window, SIZE{10, 10}},
      WindowMoved{window, POINT{5, 5}},
      FocusChanged{window, false},
      KeyboardInput{window, WM_KEYDOWN, VK_ESCAPE, 1},
      MouseInput{window, WM_LBUTTONDOWN, MK_LBUTTON, 0},
      FileHovered{window, L"C:\\dropped.txt"},
      FileHoverCancelled{window},
      FileDropped{window, L"C:\\dropped.txt"},
      WindowDestroyed{window},
      BatchEnded{},
      LoopDestroyed{},
  };
  for (const Event& event : others) {
    // Seeded with a different answer for each event, so a handler that left the flow untouched
    // would show up as exit code 9.
    ControlFlow flow = ControlFlow::exit_with_code(9);
    handler(event, flow);
    EXPECT_EQ(flow, ControlFlow::wait()) << "event " << event.index();
  }
  // Termination takes effect asynchronously, so a wrongly ended process gets time to show it
  // before the check.
  Sleep(200);
  EXPECT_TRUE(server.running()) << "no other event ends the server";
}

TEST(ShutdownHandler, ReleasingItClosesTheServersHandlesWithoutEndingIt) {
  StandInServer server;
  ASSERT_TRUE(server.handles);
  {
    ShutdownHandler handler(std::move(server.handles));
    ControlFlow flow = ControlFlow::wait();
    handler(LoopDestroyed{}, flow);
    EXPECT_TRUE(is_open_handle(server.raw_process));
    EXPECT_TRUE(is_open_handle(server.raw_thread));
  }
  // The block's end destroyed the handler, and both handles with it. Closing handles does not end
  // a process, which the last check confirms through the watch handle.
  EXPECT_FALSE(is_open_handle(server.raw_process));
  EXPECT_FALSE(is_open_handle(server.raw_thread));
  Sleep(200);
  EXPECT_TRUE(server.running());
}

TEST(ShutdownHandler, WithoutAServerACloseRequestOnlyAsksForExitZero) {
  // With no server there is nothing to terminate, yet the close request must still end the loop
  // with code 0.
  ShutdownHandler handler(std::nullopt);
  ControlFlow flow = ControlFlow::wait();
  handler(CloseRequested{nullptr}, flow);
  EXPECT_EQ(flow, ControlFlow::exit_with_code(0));
}
