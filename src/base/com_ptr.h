#pragma once

#include "base/interface_id.h"
#include "base/unique_resource.h"

// Releases one reference to a COM object. Not a template, so that an owner
// of a type still incomplete where it is declared needs the type only where
// it releases.
inline void release_reference(IUnknown* object) noexcept { object->Release(); }

// One reference to a COM object, released when the value goes. Move-only:
// a second reference is taken explicitly with share().
template <typename Interface>
class UniqueComPtr : public UniqueAny<Interface*, &release_reference, 0> {
  using Owner = UniqueAny<Interface*, &release_reference, 0>;

 public:
  // Takes over a reference the caller holds.
  using Owner::Owner;

  // A reference of our own to a pointer someone else holds.
  static UniqueComPtr share(Interface* borrowed) noexcept {
    if (borrowed != nullptr) {
      borrowed->AddRef();
    }
    return UniqueComPtr(borrowed);
  }
  [[nodiscard]] UniqueComPtr share() const noexcept { return share(this->get()); }

  Interface* operator->() const noexcept { return this->get(); }
  Interface& operator*() const noexcept { return *this->get(); }
};

// Asks `object` for another of its interfaces; `other` stays empty when the
// object does not offer it.
template <typename Other, typename Interface>
[[nodiscard]] HRESULT query_interface(Interface* object, UniqueComPtr<Other>& other) noexcept {
  return object->QueryInterface(IID_OF<Other>, reinterpret_cast<void**>(other.put()));
}
