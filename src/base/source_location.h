#pragma once

#include <cstdint>
#include <version>

#if defined(__cpp_lib_source_location)
#include <source_location>
#endif

// Where in the source a call was made: the file as the build names it
// (relative to the source tree), the line and the column. Taken as a default
// argument, `SourceLocation::current()` gives the location of the caller.
//
// The standard library gives it where it can. Clang 14 with libstdc++ 12 has
// no std::source_location (libstdc++ needs a builtin that Clang 14 lacks), so
// there the compiler's own location builtins give the same three values.
// Which column of a call is reported is the compiler's choice: GCC names the
// opening parenthesis, Clang the start of the call expression.
struct SourceLocation {
  const char* file;
  std::uint_least32_t line;
  std::uint_least32_t column;

#if defined(__cpp_lib_source_location)
  static constexpr SourceLocation current(std::source_location where = std::source_location::current()) noexcept {
    return SourceLocation{where.file_name(), where.line(), where.column()};
  }
#else
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint_least32_t line = __builtin_LINE(),
                                          std::uint_least32_t column = __builtin_COLUMN()) noexcept {
    return SourceLocation{file, line, column};
  }
#endif
};
