// What the runtime does to a controller because of its parent window: the
// controller is closed once its parent window is destroyed, and its focus
// is refused while the top-level window cannot take it.
#include <string>

#include "standin.h"

HRESULT ControllerGuard::refusal(std::string_view call) const {
  if (const HRESULT refused = owner_.refusal(call); FAILED(refused)) {
    return refused;
  }
  if (IsWindow(parent_)) {
    return S_OK;
  }
  trace("closed " + std::string(call) + " " + traced_result(CLOSED_CONTROLLER));
  return CLOSED_CONTROLLER;
}

bool focus_refused(HWND parent) {
  const HWND top_level = GetAncestor(parent, GA_ROOT);
  const bool refused = top_level != nullptr && (IsIconic(top_level) || !IsWindowEnabled(top_level));
  if (refused) {
    trace("refused MoveFocus " + traced_result(E_INVALIDARG));
  }
  return refused;
}
