#pragma once

#include <unknwn.h>

#include "launcher/unique_resource.h"

// One reference to a COM object, released when the owner goes.
template <typename Interface>
struct ComReferenceTraits {
  using Value = Interface*;
  static Value empty() noexcept { return nullptr; }
  static bool is_valid(Value value) noexcept { return value != nullptr; }
  static void close(Value value) noexcept { value->Release(); }
};
template <typename Interface>
using UniqueCom = UniqueResource<ComReferenceTraits<Interface>>;
