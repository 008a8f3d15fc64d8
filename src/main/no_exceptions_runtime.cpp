// The runtime support of a build without exceptions: what the standard
// library does when memory runs out or when it is misused.
//
// The launcher is built without exceptions: none of its code throws or
// catches one, and one could only have ended it. The library's own versions
// of these functions throw, and throwing links the whole exception runtime
// (the unwinder, the demangler of type names, a printf and a threads
// library): more than half of the program's size. These versions end the
// process as a fatal stop does instead.
//
// The global operator new and delete serve every standard library. The
// __throw_* functions are libstdc++'s one place for its failed checks, so
// they are defined only for it; another standard library builds without them.
// Were the launcher to use one not defined here, the library's file of them
// would be linked for it and clash with these at link time, so none is missed
// without notice.
//
// Microsoft's standard library, built with _HAS_EXCEPTIONS=0, has two places:
// a check in its headers raises its exception object, which calls the raise
// handler std::_Raise_handler when one is set (else it ends the process with
// the runtime's invalid-parameter fast fail, and no message); a check in its
// compiled part calls one of the std::_X* functions, which in the static
// library are built with exceptions and would throw one that nothing catches
// (and so end the process through std::terminate, without the message). The
// handler and those functions are defined here, so both places reach the
// fatal stop with the library's message. Defining the handler's pointer
// initialised, rather than setting it when the program starts, keeps it set
// before any code runs. The library's own file of those functions also holds
// std::_Xregex_error, which <regex> calls: a use of it would link that file
// and define each of them twice, so the build refuses <regex> in the product
// (cmake/check_standard_headers.cmake).

#include <atomic>
#include <charconv>
#include <cstdarg>
#include <cstdlib>
#include <exception>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/fatal_stop.h"
#include "base/standard_error.h"

namespace {

// Written without allocating: "memory allocation of <bytes> bytes failed".
// A console takes the text only after a conversion that allocates; should that
// fail in turn, the process ends without the text.
[[noreturn]] void stop_out_of_memory(std::size_t bytes) {
  static std::atomic_flag reporting = ATOMIC_FLAG_INIT;
  if (!reporting.test_and_set()) {
    constexpr std::string_view BEFORE = "memory allocation of ";
    constexpr std::string_view AFTER = " bytes failed\n";
    char text[BEFORE.size() + 20 + AFTER.size()];
    char* end = text + BEFORE.copy(text, BEFORE.size());
    end = std::to_chars(end, end + 20, bytes).ptr;
    end += AFTER.copy(end, AFTER.size());
    write_standard_error(std::string_view(text, static_cast<std::size_t>(end - text)));
  }
  stop_at_once();
}

}  // namespace

void* operator new(std::size_t bytes) {
  if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) {
    return block;
  }
  stop_out_of_memory(bytes);
}

void operator delete(void* block) noexcept { std::free(block); }

// The size of the block is passed only where the compiler has sized
// deallocation (GCC; Clang when asked for it).
#ifdef __cpp_sized_deallocation
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
#endif

#if defined(__GLIBCXX__)

namespace {

// The library's messages of failed range checks, with their "%zu" and "%s"
// filled in.
std::string formatted_check(const char* format, va_list arguments) {
  std::string message;
  for (const char* at = format; *at != '\0'; ++at) {
    const std::string_view rest(at);
    if (rest.starts_with("%zu")) {
      message += std::to_string(va_arg(arguments, std::size_t));
      at += 2;
    } else if (rest.starts_with("%s")) {
      message += va_arg(arguments, const char*);
      at += 1;
    } else if (rest.starts_with("%%")) {
      message += '%';
      at += 1;
    } else {
      message += *at;
    }
  }
  return message;
}

}  // namespace

namespace std {

// A request larger than any allocation can be.
void __throw_bad_alloc() { fatal_stop("memory allocation too large"); }

void __throw_bad_array_new_length() { fatal_stop("array length too large to allocate"); }

void __throw_length_error(const char* message) { fatal_stop(message); }

void __throw_logic_error(const char* message) { fatal_stop(message); }

void __throw_out_of_range_fmt(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string message = formatted_check(format, arguments);
  va_end(arguments);
  fatal_stop(message);
}

}  // namespace std

#endif  // defined(__GLIBCXX__)

#if defined(_MSVC_STL_VERSION)

namespace {

[[noreturn]] void __cdecl stop_raised(const std::exception& raised) { fatal_stop(raised.what()); }

}  // namespace

namespace std {

_Prhand _Raise_handler = &stop_raised;

[[noreturn]] void __cdecl _Xbad_alloc() { fatal_stop("memory allocation too large"); }

[[noreturn]] void __cdecl _Xinvalid_argument(const char* message) { fatal_stop(message); }

[[noreturn]] void __cdecl _Xlength_error(const char* message) { fatal_stop(message); }

[[noreturn]] void __cdecl _Xout_of_range(const char* message) { fatal_stop(message); }

[[noreturn]] void __cdecl _Xoverflow_error(const char* message) { fatal_stop(message); }

[[noreturn]] void __cdecl _Xruntime_error(const char* message) { fatal_stop(message); }

[[noreturn]] void __cdecl _Xbad_function_call() { fatal_stop("call of an empty function object"); }

}  // namespace std

#endif  // defined(_MSVC_STL_VERSION)
