/*
 * Provides the environment object, from which a host creates controllers, and the options object
 * that can go with such a creation. Both creation methods trace the call with the parent's window
 * class and then share one path, which checks the arguments at once and delivers the controller
 * later through the message queue. The environment hands its page engine to each creation, so the
 * engine is shared by the environment and its controllers. Switches can delay, withhold or fail
 * the completion.
 */
#include <string>

#include "base/co_task_mem_string.h"
#include "standin.h"
#include "standin_object.h"
#include "switches.h"

namespace {

std::string window_class_of(HWND window) {
  wchar_t name[256];
  // GetClassNameW returns 0 on failure, as for a null or destroyed window, and the trace then says
  // null.
  const int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return length > 0 ? traced_text(name) : "null";
}

// Holds what the host sets before it creates a controller; a new object has an empty profile name
// and InPrivate off. The setters pass their call name along with the field.
class ControllerOptions final : public StandInObject<ICoreWebView2ControllerOptions> {
 public:
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* value) override {
    RETURN_IF_REFUSED(guard_);
    return get_text(profile_, value);
  }
  HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR value) override {
    RETURN_IF_REFUSED(guard_);
    return put_text("put_ProfileName", profile_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL* value) override {
    RETURN_IF_REFUSED(guard_);
    return get_value(in_private_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override {
    RETURN_IF_REFUSED(guard_);
    return put_flag("put_IsInPrivateModeEnabled", in_private_, value);
  }

 private:
  std::wstring profile_;
  BOOL in_private_ = FALSE;
};

// Queues a controller's completion: held back by the controller's own
// delay when one is set, else as every completion.
HRESULT deliver_controller(std::unique_ptr<Delivery> completion) {
  // Zero means no delay of its own, and the completion then takes the common route.
  const UINT milliseconds = switch_milliseconds(STANDIN_CONTROLLER_DELAY_VARIABLE);
  return milliseconds > 0 ? post_delivery_after(milliseconds, std::move(completion))
                          : post_delivery(std::move(completion));
}

// Starts a controller's creation in `parent`: checks, then the completion
// through the message queue.
HRESULT create_controller(std::string_view call, HWND parent,
                          ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* completed_handler,
                          std::shared_ptr<PageEngine> engine) {
  UniqueComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> handler;
  if (const HRESULT usable = usable_handler(completed_handler, handler); FAILED(usable)) {
    return usable;
  }
  if (!IsWindow(parent)) {
    return HRESULT_FROM_WIN32(ERROR_INVALID_WINDOW_HANDLE);
  }
  // The host is told that the creation has started, but the handler is released on return without
  // being invoked. The handler and window checks above still apply.
  if (switch_value(STANDIN_CONTROLLER_NEVER_COMPLETES_VARIABLE) == L"1") {
    trace("withheld " + std::string(call));
    return S_OK;
  }
  // The lambda keeps the call name as a view, not a copy, and runs after this function has
  // returned. The name must therefore outlive the call, as the string literals passed by both
  // callers do.
  return deliver_controller(make_delivery([call, parent, handler = std::move(handler), engine = std::move(engine)] {
    const std::string key = std::string(call) + ":completion";
    HRESULT error = injected_failure(key).value_or(S_OK);
    // The parent went before the creation finished.
    if (SUCCEEDED(error) && !IsWindow(parent)) {
      error = E_ABORT;
    }
    // The controller, and with it the page, is made only now, so a parent that is destroyed while
    // the completion waits never gets one. An injected null result reports S_OK without a
    // controller.
    const auto controller = FAILED(error) || injected_null_result(key) ? UniqueComPtr<ICoreWebView2Controller>()
                                                                       : make_controller(parent, engine);
    trace("complete " + std::string(call) + " " + traced_result(error) + (controller ? "" : " null"));
    close_with_completion(call);
    // The local reference ends with this lambda, so a handler that wants to keep the controller
    // must add its own.
    handler->Invoke(error, controller.get());
  }));
}

// The environment interfaces, oldest first.
constexpr const IID* ENVIRONMENT_CHAIN[] = {&IID_OF<ICoreWebView2Environment>,  &IID_OF<ICoreWebView2Environment2>,
                                            &IID_OF<ICoreWebView2Environment3>, &IID_OF<ICoreWebView2Environment4>,
                                            &IID_OF<ICoreWebView2Environment5>, &IID_OF<ICoreWebView2Environment6>,
                                            &IID_OF<ICoreWebView2Environment7>, &IID_OF<ICoreWebView2Environment8>,
                                            &IID_OF<ICoreWebView2Environment9>, &IID_OF<ICoreWebView2Environment10>};

// Implements the newest interface in the chain, while the offered version limits what
// QueryInterface admits to. With version 3 a host can get ICoreWebView2Environment3 but not
// ICoreWebView2Environment4, and can so be tested against an older runtime.
class Environment final : public StandInObject<ICoreWebView2Environment10> {
 public:
  explicit Environment(std::shared_ptr<PageEngine> engine)
      : engine_(std::move(engine)),
        version_(
            offered_version(STANDIN_ENVIRONMENT_VERSION_VARIABLE, static_cast<int>(std::size(ENVIRONMENT_CHAIN)))) {}
  ~Environment() override { trace("released Environment"); }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return query_versions<ICoreWebView2Environment10>(this, ENVIRONMENT_CHAIN, version_, iid, object);
  }

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    RETURN_IF_REFUSED(guard_);
    constexpr std::string_view CALL = "CreateCoreWebView2Controller";
    // An injected failure of the call itself returns here, before the handler and the window are
    // checked, so no completion follows.
    if (const HRESULT result = traced_call(CALL, "parent=" + window_class_of(parentWindow)); FAILED(result)) {
      return result;
    }
    return create_controller(CALL, parentWindow, handler, engine_);
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) override {
    RETURN_IF_REFUSED(guard_);
    // The string is copied into COM task memory, which the caller has to free with CoTaskMemFree.
    return copy_to_co_task_mem(L"126.0.2592.51 stand-in", versionInfo);
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** value) override {
    RETURN_IF_REFUSED(guard_);
    return hand_out("CreateCoreWebView2ControllerOptions", value, [&] { return make_controller_options(); });
  }
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND ParentWindow, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override {
    RETURN_IF_REFUSED(guard_);
    constexpr std::string_view CALL = "CreateCoreWebView2ControllerWithOptions";
    BOOL in_private = FALSE;
    // The mode is read through the interface, since the trace below reports it. Null options, or
    // options whose getter fails, end the call before it is traced.
    if (options == nullptr || FAILED(options->get_IsInPrivateModeEnabled(&in_private))) {
      return E_INVALIDARG;
    }
    const HRESULT result =
        traced_call(CALL, "parent=" + window_class_of(ParentWindow) + " InPrivate=" + traced_flag(in_private));
    if (FAILED(result)) {
      return result;
    }
    return create_controller(CALL, ParentWindow, handler, engine_);
  }

 private:
  // Null when no page engine was chosen at creation; the environment is made all the same.
  std::shared_ptr<PageEngine> engine_;
  int version_;
};

}  // namespace

UniqueComPtr<ICoreWebView2Environment> make_environment(std::shared_ptr<PageEngine> engine) {
  return UniqueComPtr<ICoreWebView2Environment>(new Environment(std::move(engine)));
}

UniqueComPtr<ICoreWebView2ControllerOptions> make_controller_options() {
  return UniqueComPtr<ICoreWebView2ControllerOptions>(new ControllerOptions);
}
