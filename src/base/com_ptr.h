#pragma once

#include <utility>

#include "base/interface_id.h"

// One reference to a COM object, released when the value goes. Move-only:
// a second reference is taken explicitly with share().
template <typename Interface>
class ComPtr {
 public:
  ComPtr() noexcept = default;
  // Takes over a reference the caller holds.
  explicit ComPtr(Interface* owned) noexcept : pointer_(owned) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(other.release()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset(other.release());
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  // A reference of our own to a pointer someone else holds.
  static ComPtr share(Interface* borrowed) noexcept {
    if (borrowed != nullptr) {
      borrowed->AddRef();
    }
    return ComPtr(borrowed);
  }
  [[nodiscard]] ComPtr share() const noexcept { return share(pointer_); }

  [[nodiscard]] Interface* get() const noexcept { return pointer_; }
  Interface* operator->() const noexcept { return pointer_; }
  Interface& operator*() const noexcept { return *pointer_; }
  explicit operator bool() const noexcept { return pointer_ != nullptr; }

  // Releases what it holds and gives the place for an out parameter.
  [[nodiscard]] Interface** put() noexcept {
    reset();
    return &pointer_;
  }

  // Gives up the reference without releasing it.
  [[nodiscard]] Interface* release() noexcept { return std::exchange(pointer_, nullptr); }

  void reset(Interface* owned = nullptr) noexcept {
    if (Interface* old = std::exchange(pointer_, owned); old != nullptr) {
      old->Release();
    }
  }

 private:
  Interface* pointer_ = nullptr;
};

// Asks `object` for another of its interfaces; `other` stays empty when the
// object does not offer it.
template <typename Other, typename Interface>
HRESULT query_interface(Interface* object, ComPtr<Other>& other) noexcept {
  return object->QueryInterface(IID_OF<Other>, reinterpret_cast<void**>(other.put()));
}
