#include "support/benchmarks/precise_time.h"

std::uint64_t file_time_units(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::uint64_t precise_system_time() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return file_time_units(now);
}

double milliseconds_between(std::uint64_t earlier, std::uint64_t later) {
  constexpr double TICKS_PER_MS = 10000.0;
  return later >= earlier ? static_cast<double>(later - earlier) / TICKS_PER_MS
                          : -static_cast<double>(earlier - later) / TICKS_PER_MS;
}
