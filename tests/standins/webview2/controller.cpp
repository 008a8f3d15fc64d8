/*
 * Gives the host a controller for its parent window and carries its calls over to the page window
 * of the web view. The interface methods first ask the guard, which refuses calls once the parent
 * window is gone. Visibility, bounds and focus act on the page window, looked up through the web
 * view at each use, while the getters answer from values kept here. Both Close and the release of
 * the controller close the page.
 */
#include <string>

#include "standin.h"
#include "standin_object.h"

namespace {

std::string traced_rect(const RECT& rect) {
  return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
         std::to_string(rect.bottom);
}

class Controller final : public StandInObject<ICoreWebView2Controller, ControllerGuard> {
 public:
  Controller(HWND parent, std::shared_ptr<PageEngine> engine)
      : StandInObject<ICoreWebView2Controller, ControllerGuard>(ControllerGuard(parent)),
        parent_(parent),
        web_view_(make_web_view(parent, std::move(engine))) {
    // Until the host sets bounds, get_Bounds reports the parent's client area as it was at
    // creation.
    GetClientRect(parent, &bounds_);
  }
  ~Controller() override {
    // The host may still hold the web view from get_CoreWebView2, so the page is closed
    // explicitly. After a Close this is a second close_page on the same web view.
    close_page(web_view_.get());
    trace("released Controller");
  }
  Controller(const Controller&) = delete;
  Controller& operator=(const Controller&) = delete;

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL* isVisible) override {
    RETURN_IF_REFUSED(guard_);
    return get_value(visible_, isVisible);
  }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL isVisible) override {
    RETURN_IF_REFUSED(guard_);
    const HRESULT result = traced_call("put_IsVisible", traced_flag(isVisible));
    // A failed traced call leaves the state alone, so get_IsVisible still gives the old value.
    // SW_SHOWNA shows the page without activating it.
    if (SUCCEEDED(result)) {
      visible_ = isVisible;
      ShowWindow(page(), isVisible ? SW_SHOWNA : SW_HIDE);
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT* bounds) override {
    RETURN_IF_REFUSED(guard_);
    return get_value(bounds_, bounds);
  }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override {
    RETURN_IF_REFUSED(guard_);
    const HRESULT result = traced_call("put_Bounds", traced_rect(bounds));
    if (SUCCEEDED(result)) {
      set_bounds(bounds);
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double* zoomFactor) override {
    RETURN_IF_REFUSED(guard_);
    return get_value(zoom_, zoomFactor);
  }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double zoomFactor) override {
    RETURN_IF_REFUSED(guard_);
    zoom_ = zoomFactor;
    return traced_call("put_ZoomFactor", std::to_string(zoomFactor));
  }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT bounds, double zoomFactor) override {
    RETURN_IF_REFUSED(guard_);
    const HRESULT result =
        traced_call("SetBoundsAndZoomFactor", traced_rect(bounds) + " " + std::to_string(zoomFactor));
    if (SUCCEEDED(result)) {
      zoom_ = zoomFactor;
      set_bounds(bounds);
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override {
    RETURN_IF_REFUSED(guard_);
    if (focus_refused(parent_)) {
      return E_INVALIDARG;
    }
    static const char* const REASONS[] = {"PROGRAMMATIC", "NEXT", "PREVIOUS"};
    // The reason indexes the table, so its range is checked first: 1 is traced as NEXT, while 3 is
    // traced as a number and then fails with E_INVALIDARG.
    const bool known = reason >= 0 && reason < 3;
    const HRESULT result =
        traced_call("MoveFocus", known ? REASONS[static_cast<size_t>(reason)] : std::to_string(reason));
    if (!known) {
      return E_INVALIDARG;
    }
    // SetFocus with a null window would take the keyboard focus away from the window that has it.
    if (SUCCEEDED(result) && page() != nullptr) {
      SetFocus(page());
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND* parentWindow) override {
    RETURN_IF_REFUSED(guard_);
    return get_value(parent_, parentWindow);
  }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override {
    RETURN_IF_REFUSED(guard_);
    return traced_call("NotifyParentWindowPositionChanged");
  }
  HRESULT STDMETHODCALLTYPE Close() override {
    RETURN_IF_REFUSED(guard_);
    const HRESULT result = traced_call("Close");
    close_page(web_view_.get());
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** coreWebView2) override {
    RETURN_IF_REFUSED(guard_);
    return hand_out("get_CoreWebView2", coreWebView2, [&] { return web_view_.share(); });
  }

 private:
  HWND page() const { return page_window_of(web_view_.get()); }

  void set_bounds(const RECT& bounds) {
    bounds_ = bounds;
    // MoveWindow takes a size where RECT holds edges: 10 20 110 220 puts the page at 10,20 with
    // width 100 and height 200.
    MoveWindow(page(), bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, TRUE);
  }

  HWND parent_;
  UniqueComPtr<ICoreWebView2> web_view_;
  RECT bounds_{};
  BOOL visible_ = TRUE;
  double zoom_ = 1.0;
};

}  // namespace

UniqueComPtr<ICoreWebView2Controller> make_controller(HWND parent, std::shared_ptr<PageEngine> engine) {
  return UniqueComPtr<ICoreWebView2Controller>(new Controller(parent, std::move(engine)));
}
