// Runs until it is ended from outside. With an argument, it first keeps the
// processor busy for that many milliseconds of its own processor time.
#include <windows.h>

#include <cstdlib>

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

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const double until = own_processor_ms() + std::atof(argv[1]);
    volatile unsigned sink = 0;
    while (own_processor_ms() < until) {
      for (unsigned i = 0; i < 100000; ++i) {
        sink = sink + i;
      }
    }
  }
  Sleep(INFINITE);
  return 0;
}
