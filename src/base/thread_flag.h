#pragma once

#include <windows.h>

#include "base/unique_resource.h"

// A slot of the system's thread-local storage (TlsAlloc).
using UniqueThreadLocalSlot = UniqueAny<DWORD, &TlsFree, TLS_OUT_OF_INDEXES>;

// A yes/no that every thread holds for itself, unset on a thread until that
// thread sets it. It keeps its value in a thread-local storage slot of its
// own rather than in a thread_local variable: this compiler implements those
// with an emulation that links in a threads library of 26 KiB. Where the
// system has no slot left, the flag reads as unset on every thread.
class ThreadFlag {
 public:
  ThreadFlag() noexcept : slot_(TlsAlloc()) {}

  [[nodiscard]] bool is_set() const noexcept { return slot_ && TlsGetValue(slot_.get()) != nullptr; }
  void set() noexcept {
    if (slot_) {
      TlsSetValue(slot_.get(), this);
    }
  }

 private:
  UniqueThreadLocalSlot slot_;
};
