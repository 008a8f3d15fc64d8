#pragma once

// Objects whose vtable entries record the slot they sit in, for checking
// which slot a call through a declared COM interface lands in.

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

using Slot = void (*)();
inline constexpr size_t SLOT_COUNT = 64;

// The slot of the last call to a recording object.
inline size_t called_slot = SIZE_MAX;

template <size_t Index>
HRESULT STDMETHODCALLTYPE record_slot(void*) {
  called_slot = Index;
  return S_OK;
}

template <size_t... Indexes>
std::array<Slot, SLOT_COUNT> recording_vtable(std::index_sequence<Indexes...>) {
  return {reinterpret_cast<Slot>(&record_slot<Indexes>)...};
}

// An object whose vtable pointer leads to entries that record their slot.
// The calls pass more arguments than the stubs take, which the x64 calling
// convention allows (the caller cleans up).
struct FakeObject {
  const Slot* vtable;
};

inline std::array<Slot, SLOT_COUNT>& fake_vtable() {
  static std::array<Slot, SLOT_COUNT> vtable = recording_vtable(std::make_index_sequence<SLOT_COUNT>());
  return vtable;
}

template <typename Interface>
Interface* fake() {
  static FakeObject object{fake_vtable().data()};
  return reinterpret_cast<Interface*>(&object);
}
