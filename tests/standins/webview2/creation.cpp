/*
 * Runs the creation of an environment for the loader entries, which pass in their call name and
 * their own search for the runtime. The options are traced and the checks run on the caller's
 * thread, where a failure is returned at once and the handler is never invoked. After that the
 * outcome reaches the handler through the caller's message queue, either directly or after a page
 * engine has been started on another thread.
 */
#include <objbase.h>

#include <string>
#include <thread>

#include "page_engine.h"
#include "standin.h"

namespace {

void trace_string_option(ICoreWebView2EnvironmentOptions* options, const char* name,
                         HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*)) {
  // Starts as null so that the CoTaskMemFree below does nothing when the getter fails without
  // setting it.
  LPWSTR value = nullptr;
  const HRESULT result = (options->*getter)(&value);
  trace(std::string("EnvironmentOptions.") + name + " " +
        (SUCCEEDED(result) ? traced_text(value) : traced_result(result)));
  // The caller of an options getter owns what it returns.
  CoTaskMemFree(value);
}

void trace_options(ICoreWebView2EnvironmentOptions* options) {
  if (options == nullptr) {
    trace("EnvironmentOptions null");
    return;
  }
  trace_string_option(options, "AdditionalBrowserArguments",
                      &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments);
  trace_string_option(options, "Language", &ICoreWebView2EnvironmentOptions::get_Language);
  trace_string_option(options, "TargetCompatibleBrowserVersion",
                      &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion);
  BOOL allow = FALSE;
  const HRESULT result = options->get_AllowSingleSignOnUsingOSPrimaryAccount(&allow);
  trace("EnvironmentOptions.AllowSingleSignOnUsingOSPrimaryAccount " +
        (SUCCEEDED(result) ? traced_flag(allow) : traced_result(result)));
}

// Gives S_OK only in a single-threaded apartment, the main one included; a multithreaded one gives
// RPC_E_CHANGED_MODE. The type is read only after success, since it is not initialized before the
// query.
HRESULT apartment_state() {
  APTTYPE type;
  APTTYPEQUALIFIER qualifier;
  const HRESULT result = CoGetApartmentType(&type, &qualifier);
  if (result == CO_E_NOTINITIALIZED) {
    return CO_E_NOTINITIALIZED;
  }
  return SUCCEEDED(result) && (type == APTTYPE_STA || type == APTTYPE_MAINSTA) ? S_OK : RPC_E_CHANGED_MODE;
}

}  // namespace

HRESULT create_environment(std::string_view call, ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed_handler,
                           const std::function<HRESULT()>& find_runtime) {
  trace_options(options);
  UniqueComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> handler;
  if (const HRESULT usable = usable_handler(completed_handler, handler); FAILED(usable)) {
    return usable;
  }
  if (const HRESULT apartment = apartment_state(); FAILED(apartment)) {
    return apartment;
  }
  if (const auto failure = injected_failure(call)) {
    return *failure;
  }
  if (const HRESULT runtime = find_runtime(); FAILED(runtime)) {
    return runtime;
  }
  // The completion runs after this function has returned, so it owns a copy of the call name and
  // the handler reference.
  auto complete = [call = std::string(call), handler = std::move(handler)](std::shared_ptr<PageEngine> engine,
                                                                           bool engine_started) {
    const std::string key = call + ":completion";
    // An injected completion error takes precedence over an engine that did not start.
    HRESULT error = injected_failure(key).value_or(S_OK);
    if (SUCCEEDED(error) && !engine_started) {
      error = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    }
    // An injected null result leaves the error at S_OK, so the handler then sees success without
    // an environment.
    const auto environment = FAILED(error) || injected_null_result(key) ? UniqueComPtr<ICoreWebView2Environment>()
                                                                        : make_environment(std::move(engine));
    trace("complete " + call + " " + traced_result(error) + (environment ? "" : " null"));
    close_with_completion(call);
    handler->Invoke(error, environment.get());
  };
  if (!page_engine_chosen()) {
    // Passing true keeps the null engine from being reported as a failed start: none was wanted
    // here.
    return deliver_later([complete = std::move(complete)]() mutable { complete(nullptr, true); });
  }
  // The browser starts off the caller's thread, and the environment comes
  // once it runs, as the runtime's does.
  std::thread([window = this_threads_delivery_window(), complete = std::move(complete)]() mutable {
    std::shared_ptr<PageEngine> engine = PageEngine::start(window);
    // Must be read before the engine is moved into the delivery, which leaves this pointer null.
    const bool started = engine != nullptr;
    auto delivery = make_delivery([complete = std::move(complete), engine = std::move(engine), started]() mutable {
      complete(std::move(engine), started);
    });
    if (FAILED(post_delivery_to(window, std::move(delivery)))) {
      // Undeliverable (traced): the handler belongs to the creating thread,
      // so it is not released here.
      static_cast<void>(delivery.release());
    }
  }).detach();
  // Says only that the start is under way; an engine that fails to start is reported through the
  // handler.
  return S_OK;
}
