// What the runtime does to a controller because of its parent window: the
// focus is refused while the top-level window cannot take it, and the
// controller is closed once its parent window is destroyed. Kept apart
// from the controller's own methods, which it wraps.
#include <optional>
#include <string>
#include <utility>

#include "standin.h"

namespace {

// The controller as its parent window lets it work: every method of a
// closed one fails, anything else goes to the controller itself.
class ParentBoundController final : public ComImplementation<ICoreWebView2Controller> {
 public:
  ParentBoundController(HWND parent, UniqueComPtr<ICoreWebView2Controller> controller)
      : parent_(parent), controller_(std::move(controller)) {}

#define FORWARD(method, parameters, arguments) \
  HRESULT STDMETHODCALLTYPE method parameters override { \
    if (const auto answer = closed_answer(#method)) { \
      return *answer; \
    } \
    return controller_->method arguments; \
  }

  FORWARD(get_IsVisible, (BOOL * value), (value))
  FORWARD(put_IsVisible, (BOOL value), (value))
  FORWARD(get_Bounds, (RECT * value), (value))
  FORWARD(put_Bounds, (RECT value), (value))
  FORWARD(get_ZoomFactor, (double* value), (value))
  FORWARD(put_ZoomFactor, (double value), (value))
  FORWARD(add_ZoomFactorChanged, (ICoreWebView2ZoomFactorChangedEventHandler * handler, EventRegistrationToken* token),
          (handler, token))
  FORWARD(remove_ZoomFactorChanged, (EventRegistrationToken token), (token))
  FORWARD(SetBoundsAndZoomFactor, (RECT bounds, double zoom), (bounds, zoom))
  FORWARD(add_MoveFocusRequested,
          (ICoreWebView2MoveFocusRequestedEventHandler * handler, EventRegistrationToken* token), (handler, token))
  FORWARD(remove_MoveFocusRequested, (EventRegistrationToken token), (token))
  FORWARD(add_GotFocus, (ICoreWebView2FocusChangedEventHandler * handler, EventRegistrationToken* token),
          (handler, token))
  FORWARD(remove_GotFocus, (EventRegistrationToken token), (token))
  FORWARD(add_LostFocus, (ICoreWebView2FocusChangedEventHandler * handler, EventRegistrationToken* token),
          (handler, token))
  FORWARD(remove_LostFocus, (EventRegistrationToken token), (token))
  FORWARD(add_AcceleratorKeyPressed,
          (ICoreWebView2AcceleratorKeyPressedEventHandler * handler, EventRegistrationToken* token), (handler, token))
  FORWARD(remove_AcceleratorKeyPressed, (EventRegistrationToken token), (token))
  FORWARD(get_ParentWindow, (HWND * value), (value))
  FORWARD(put_ParentWindow, (HWND value), (value))
  FORWARD(NotifyParentWindowPositionChanged, (), ())
  FORWARD(Close, (), ())
  FORWARD(get_CoreWebView2, (ICoreWebView2 * *value), (value))

#undef FORWARD

  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    if (const auto answer = closed_answer(__func__)) {
      return *answer;
    }
    if (owner_.is_current() && focus_refused(parent_)) {
      return E_INVALIDARG;
    }
    return controller_->MoveFocus(reason);
  }

 private:
  // The answer of a closed controller on its own thread (the controller
  // answers any other); none while the parent window exists.
  std::optional<HRESULT> closed_answer(std::string_view call) const {
    if (IsWindow(parent_) || !owner_.is_current()) {
      return std::nullopt;
    }
    trace("closed " + std::string(call) + " " + traced_result(CLOSED_CONTROLLER));
    return CLOSED_CONTROLLER;
  }

  HWND parent_;
  UniqueComPtr<ICoreWebView2Controller> controller_;
  OwnerThread owner_;
};

}  // namespace

bool focus_refused(HWND parent) {
  const HWND top_level = GetAncestor(parent, GA_ROOT);
  const bool refused = top_level != nullptr && (IsIconic(top_level) || !IsWindowEnabled(top_level));
  if (refused) {
    trace("refused MoveFocus " + traced_result(E_INVALIDARG));
  }
  return refused;
}

UniqueComPtr<ICoreWebView2Controller> bound_to_parent(HWND parent, UniqueComPtr<ICoreWebView2Controller> controller) {
  return UniqueComPtr<ICoreWebView2Controller>(new ParentBoundController(parent, std::move(controller)));
}
