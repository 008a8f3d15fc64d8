#pragma once

// The system-call seam of the test programs. The product's libraries are
// linked statically into each test program, so every system function they
// call goes through the test program's own import address table. A patch
// replaces one entry of that table for the length of a scope: the product
// keeps calling the system directly, and the test decides what the call
// does. Functions that the code looks up at run time come through
// GetProcAddress, which is replaced the same way (ScopedProcAddresses).
//
// A replacement acts only on the thread that made the patch (the test's
// thread, on which the code under test runs); calls from any other thread go
// to the system unchanged.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

// A name known when the program is built, usable as a template argument.
template <std::size_t Size>
struct ImportName {
  // NOLINTNEXTLINE(google-explicit-constructor): written as a plain literal
  constexpr ImportName(const char (&text)[Size]) {
    for (std::size_t i = 0; i < Size; ++i) {
      value[i] = text[i];
    }
  }
  char value[Size] = {};
};

// The entry of the test program's import address table through which its
// code calls `function` of `dll` (compared without regard to case). Throws
// std::logic_error when the program does not import that function by name.
void** import_slot(std::string_view dll, std::string_view function);
// The same entry in the import address table of another module loaded into
// the test program, such as a stand-in library that calls the system itself.
void** import_slot(HMODULE module, std::string_view dll, std::string_view function);

// Replaces one imported function of the test program with `replacement` for
// the life of the value, and puts the system's function back when it goes.
class ScopedImportPatch {
 public:
  ScopedImportPatch(std::string_view dll, std::string_view function, void* replacement);
  // The same in the import address table of `module`.
  ScopedImportPatch(HMODULE module, std::string_view dll, std::string_view function, void* replacement);
  ScopedImportPatch(const ScopedImportPatch&) = delete;
  ScopedImportPatch& operator=(const ScopedImportPatch&) = delete;
  ~ScopedImportPatch();

  // What the entry held before: the system's function.
  [[nodiscard]] void* original() const { return original_; }

 private:
  void** slot_;
  void* original_;
};

// A typed patch of `Name` in `Dll`, whose type is `Function` (write
// decltype(the_system_function)). While it lives, calls of the test's thread
// go to `behaviour`, which may call Hook::real to reach the system. One hook
// per function at a time: a behaviour that records and fails is one hook.
template <ImportName Dll, ImportName Name, typename Function>
class Hook;

template <ImportName Dll, ImportName Name, typename Result, typename... Arguments>
class Hook<Dll, Name, Result(Arguments...)> {
 public:
  using Behaviour = std::function<Result(Arguments...)>;

  explicit Hook(Behaviour behaviour)
      : behaviour_(std::move(behaviour)),
        owner_thread_(GetCurrentThreadId()),
        previous_(std::exchange(active_, this)),
        patch_(Dll.value, Name.value, reinterpret_cast<void*>(&enter)) {}
  Hook(const Hook&) = delete;
  Hook& operator=(const Hook&) = delete;
  ~Hook() { active_ = previous_; }

  // The system's function itself.
  static Result real(Arguments... arguments) {
    return reinterpret_cast<Result (*)(Arguments...)>(active_->patch_.original())(arguments...);
  }

 private:
  static Result WINAPI enter(Arguments... arguments) {
    if (GetCurrentThreadId() != active_->owner_thread_) {
      return real(arguments...);
    }
    return active_->behaviour_(arguments...);
  }

  static inline Hook* active_ = nullptr;

  Behaviour behaviour_;
  DWORD owner_thread_;
  Hook* previous_;
  ScopedImportPatch patch_;
};

// A hook of HookType with that behaviour, in place while the value (or a
// copy of it) lives: a fault or a recorder installed for a test's length.
using Installed = std::shared_ptr<void>;

template <typename HookType, typename Behaviour>
Installed install(Behaviour behaviour) {
  return std::make_shared<HookType>(behaviour);
}

// A behaviour that fails the call: it sets the thread's last error (which is
// also what WSAGetLastError reads) and returns `result`.
template <typename Result>
auto failing_with(Result result, DWORD error) {
  return [result, error](auto&&...) {
    SetLastError(error);
    return result;
  };
}

// A behaviour that fails the call on its `failing`-th use (counting from 1)
// and passes the others on to the system.
template <typename HookType, typename Result>
auto failing_on_call(int failing, Result result, DWORD error) {
  return [failing, result, error, calls = 0](auto... arguments) mutable {
    if (++calls == failing) {
      SetLastError(error);
      return result;
    }
    return HookType::real(arguments...);
  };
}

// The run-time lookup of a function, as GetProcAddress is asked for it: the
// module's file name (such as "uxtheme.dll", compared without regard to case)
// and the function's name, or its ordinal.
struct ProcLookup {
  std::wstring_view module;
  const char* name = nullptr;  // null when looked up by ordinal
  WORD ordinal = 0;
};

// An answer GetProcAddress gives instead of the system's: a function of the
// test, or null for a function the system lacks.
struct ProcAnswer {
  ProcLookup lookup;
  FARPROC function;
};

// The test's own function as an answer of GetProcAddress.
template <typename Function>
FARPROC as_proc(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

// For the life of the value, GetProcAddress calls of the test's thread that
// ask for one of `answers` get its function; every other lookup goes to the
// system.
class ScopedProcAddresses {
 public:
  explicit ScopedProcAddresses(std::vector<ProcAnswer> answers);

  // How often one of the answered lookups was asked for.
  [[nodiscard]] int lookups_of(const ProcLookup& lookup) const;

 private:
  using GetProcAddressHook = Hook<"kernel32.dll", "GetProcAddress", decltype(GetProcAddress)>;

  FARPROC answer(HMODULE module, LPCSTR name);

  std::vector<ProcAnswer> answers_;
  std::vector<ProcLookup> asked_;
  GetProcAddressHook hook_;
};
