#pragma once

#include <windows.h>

#include <cstdint>

// A FILETIME as one number of its 100 ns units.
std::uint64_t file_time_units(const FILETIME& time);

// The system time as GetSystemTimePreciseAsFileTime gives it: 100 ns units
// since 1601 (UTC). One clock for every process on the machine, so that a
// moment taken in one process can be compared with one taken in another.
std::uint64_t precise_system_time();

// The milliseconds from `earlier` to `later`, two values of
// precise_system_time; negative when `later` is earlier.
double milliseconds_between(std::uint64_t earlier, std::uint64_t later);
