// Runs until it is ended from outside. With an argument, it first keeps the
// processor busy for that many milliseconds of its own processor time.
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

double own_processor_ms() {
  FILETIME creation{};
  FILETIME exit{};
  FILETIME kernel{};
  FILETIME user{};
  GetThreadTimes(GetCurrentThread(), &creation, &exit, &kernel, &user);
  const auto ticks = [](const FILETIME& time) {
    return static_cast<double>((static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 10000.0;
}

// Keeps the processor busy until the calling thread has spent that many
// more milliseconds of processor time.
void spend(double milliseconds) {
  const double until = own_processor_ms() + milliseconds;
  volatile unsigned sink = 0;
  while (own_processor_ms() < until) {
    for (unsigned i = 0; i < 100000; ++i) {
      sink = sink + i;
    }
  }
}

DWORD WINAPI spend_and_end(void* milliseconds) {
  spend(*static_cast<const double*>(milliseconds));
  return 0;
}

}  // namespace

// With a second argument "thread", the time is spent on a thread that then
// ends, after a pause of 300 ms in which it is seen running.
int main(int argc, char** argv) {
  if (argc > 2 && std::strcmp(argv[2], "thread") == 0) {
    static double milliseconds = std::atof(argv[1]);
    Sleep(300);
    const HANDLE thread = CreateThread(nullptr, 0, spend_and_end, &milliseconds, 0, nullptr);
    if (thread != nullptr) {
      WaitForSingleObject(thread, INFINITE);
      CloseHandle(thread);
    }
  } else if (argc > 1) {
    spend(std::atof(argv[1]));
  }
  Sleep(INFINITE);
  return 0;
}
