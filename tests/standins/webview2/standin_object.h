#pragma once

// The base of every object of the stand-in runtime: its IUnknown, the guard
// each of its methods starts with, and an answer for every method of its
// interface's chain that the object leaves out. Those answers are made from
// the slot table (support/web_view/webview2_method_slots.h): a method left out is
// refused as any other call is (a call from another thread, say), and
// otherwise answers E_NOTIMPL, so that an object's class holds only the
// behaviour the stand-in has.

#include <windows.h>

#include <string_view>
#include <utility>

#include "base/com_implementation.h"
#include "standin.h"
#include "support/web_view/webview2_method_slots.h"
#include "window/web_view/webview2_interfaces.h"

// The root of a stand-in object: its IUnknown and its guard. `Guard` has
// `HRESULT refusal(std::string_view call) const`: S_OK where the object
// answers the call, else the error it answers with (traced).
template <typename Interface, typename Guard>
class GuardedObject : public ComImplementation<Interface> {
 public:
  GuardedObject() = default;
  explicit GuardedObject(Guard guard) : guard_(std::move(guard)) {}

 protected:
  // The answer to a method the stand-in leaves out.
  [[nodiscard]] HRESULT left_out(std::string_view call) const {
    const HRESULT refused = guard_.refusal(call);
    return FAILED(refused) ? refused : E_NOTIMPL;
  }

  Guard guard_;
};

namespace standin_layers {

// Base<Layer1<...>> for each layer in turn: Layers[N](...Layers[0](Base)).
template <typename Base, template <typename> class... Layers>
struct Stacked {
  using type = Base;
};
template <typename Base, template <typename> class First, template <typename> class... Rest>
struct Stacked<Base, First, Rest...> {
  using type = typename Stacked<First<Base>, Rest...>::type;
};

// For each method of the table, a layer that answers it as left out, with
// the parameters of our declaration (on x64 every calling convention is
// the same one, so the member pointer's type names none).
#define STANDIN_LEFT_OUT_LAYER(context, interface, slot, method) \
  template <typename Base, typename Method> \
  class LeftOut_##interface##_##method; \
  template <typename Base, typename... Parameters> \
  class LeftOut_##interface##_##method<Base, HRESULT (interface::*)(Parameters...)> : public Base { \
   public: \
    using Base::Base; \
    HRESULT STDMETHODCALLTYPE method(Parameters...) override { return this->left_out(#method); } \
  }; \
  template <typename Base> \
  using Default_##interface##_##method = LeftOut_##interface##_##method<Base, decltype(&interface::method)>;
#define STANDIN_LEFT_OUT_LAYERS(interface, base, slots) OWN_METHODS_##interface(STANDIN_LEFT_OUT_LAYER, )
INTERFACES(STANDIN_LEFT_OUT_LAYERS)
#undef STANDIN_LEFT_OUT_LAYERS
#undef STANDIN_LEFT_OUT_LAYER

// Root with a left-out answer for every method of Interface and of the
// interfaces it derives from.
template <typename Interface, typename Root>
struct WithLeftOutMethods;
template <typename Root>
struct WithLeftOutMethods<IUnknown, Root> {
  using type = Root;
};
#define STANDIN_LAYER_NAME(context, interface, slot, method) , Default_##interface##_##method
#define STANDIN_WITH_LEFT_OUT_METHODS(interface, base, slots) \
  template <typename Root> \
  struct WithLeftOutMethods<interface, Root> { \
    using type = typename Stacked<typename WithLeftOutMethods<base, Root>::type OWN_METHODS_##interface( \
        STANDIN_LAYER_NAME, )>::type; \
  };
INTERFACES(STANDIN_WITH_LEFT_OUT_METHODS)
#undef STANDIN_WITH_LEFT_OUT_METHODS
#undef STANDIN_LAYER_NAME

}  // namespace standin_layers

// The base class of a stand-in object that implements Interface: it
// overrides the methods it has, and every other one answers as left out.
template <typename Interface, typename Guard = OwnerThread>
using StandInObject = typename standin_layers::WithLeftOutMethods<Interface, GuardedObject<Interface, Guard>>::type;
