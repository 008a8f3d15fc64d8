#pragma once

#include <windows.h>

#include "base/interface_id.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// The IUnknown part of a heap COM object of ours that implements one
// interface (with the interfaces it derives from): a reference count that
// starts at 1 and deletes the object at 0, and QueryInterface for IUnknown
// and the interface itself. The virtual destructor takes vtable slots after
// the interface's own, where no caller of the interface looks.
template <typename Interface>
class ComImplementation : public Interface {
 public:
  ComImplementation(const ComImplementation&) = delete;
  ComImplementation& operator=(const ComImplementation&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (iid == IID_OF<IUnknown> || iid == IID_OF<Interface>) {
      *object = static_cast<Interface*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const auto remaining = static_cast<ULONG>(InterlockedDecrement(&references_));
    if (remaining == 0) {
      delete this;
    }
    return remaining;
  }

 protected:
  ComImplementation() = default;
  virtual ~ComImplementation() = default;

 private:
  LONG references_ = 1;
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
