#pragma once

// Shared parts of the stand-in runtime: the trace, the switches, delivery
// through the caller's message queue, and the objects one environment makes.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/co_task_mem_string.h"
#include "base/com_implementation.h"
#include "base/com_ptr.h"
#include "window/web_view/webview2_interfaces.h"

// --- trace -----------------------------------------------------------------

// Appends one line to the trace file, if one is named.
void trace(std::string_view line);

// Argument forms in the trace: a string in double quotes (escaped) or null,
// a BOOL as TRUE/FALSE (other values in decimal), an HRESULT in hex.
std::string traced_text(LPCWSTR text);
std::string traced_flag(BOOL value);
std::string traced_result(HRESULT result);

// --- switches ----------------------------------------------------------------

std::wstring switch_value(const wchar_t* variable);
// The HRESULT an entry "<key>=<HRESULT>" of STANDIN_WEBVIEW2_FAIL names.
std::optional<HRESULT> injected_failure(std::string_view key);
// Whether STANDIN_WEBVIEW2_NULL_RESULT lists the key.
bool injected_null_result(std::string_view key);
// A delay switch's value in milliseconds; 0 when unset or not a number.
UINT switch_milliseconds(const wchar_t* variable);
// A version switch's value, `highest` when unset or out of range.
int offered_version(const wchar_t* variable, int highest);
// Sends the close request that STANDIN_WEBVIEW2_CLOSE_WITH_COMPLETION asks
// for with the completion of `call`, if it names that call.
void close_with_completion(std::string_view call);

// Traces a call of the host and answers with the failure injected for it,
// or S_OK.
HRESULT traced_call(std::string_view call, const std::string& arguments = {});

// A property: read without a trace (a copy of the field), written with one
// (and only when no failure is injected for the call).
template <typename Value>
HRESULT get_value(const Value& field, Value* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  *value = field;
  return S_OK;
}

inline HRESULT put_flag(std::string_view call, BOOL& field, BOOL value) {
  const HRESULT result = traced_call(call, traced_flag(value));
  if (SUCCEEDED(result)) {
    field = value;
  }
  return result;
}

// A text property, the same way: read as a copy the caller frees with
// CoTaskMemFree, written (a null text as an empty one) with a trace.
inline HRESULT get_text(const std::wstring& field, LPWSTR* value) { return copy_to_co_task_mem(field, value); }

inline HRESULT put_text(std::string_view call, std::wstring& field, LPCWSTR value) {
  const HRESULT result = traced_call(call, traced_text(value));
  if (SUCCEEDED(result)) {
    field = value == nullptr ? L"" : value;
  }
  return result;
}

// A call that hands an object out through `out`: traced, failed when a
// failure is injected for it, and without the object (but S_OK) when a null
// result is.
template <typename Interface, typename MakeObject>
HRESULT hand_out(std::string_view call, Interface** out, MakeObject make_object) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = nullptr;
  if (const HRESULT result = traced_call(call); FAILED(result)) {
    return result;
  }
  if (!injected_null_result(call)) {
    *out = make_object().release();
  }
  return S_OK;
}

// --- guards --------------------------------------------------------------------

// The thread that made an object of the runtime: its methods answer only
// there. A call from any other thread is traced ("wrong thread <call>") and
// fails with RPC_E_WRONG_THREAD, as the runtime's does; the object is left
// as it was.
class OwnerThread {
 public:
  // S_OK on the owner's thread, else RPC_E_WRONG_THREAD (traced).
  [[nodiscard]] HRESULT refusal(std::string_view call) const;

 private:
  DWORD id_ = GetCurrentThreadId();
};

// A controller's guard: its owner's thread, then its parent window. Once
// the parent window is destroyed the controller is closed: every method
// then fails with CLOSED_CONTROLLER (traced "closed <call> <HRESULT>").
class ControllerGuard {
 public:
  explicit ControllerGuard(HWND parent) : parent_(parent) {}
  [[nodiscard]] HRESULT refusal(std::string_view call) const;

 private:
  OwnerThread owner_;
  HWND parent_;
};

// What every method of a closed controller returns.
inline constexpr HRESULT CLOSED_CONTROLLER = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);

// The first line of every method of an object of the runtime: a call its
// guard refuses returns the guard's answer.
#define RETURN_IF_REFUSED(guard) \
  do { \
    if (const HRESULT refused = (guard).refusal(__func__); FAILED(refused)) { \
      return refused; \
    } \
  } while (false)

// --- delivery ----------------------------------------------------------------

class Delivery {
 public:
  Delivery() = default;
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;
  virtual ~Delivery() = default;
  virtual void run() = 0;
};

template <typename Action>
class ActionDelivery final : public Delivery {
 public:
  explicit ActionDelivery(Action action) : action_(std::move(action)) {}
  void run() override { action_(); }

 private:
  Action action_;
};

// Queues the delivery on the calling thread's message queue (held back by
// the delay switch); it runs when that thread dispatches its messages. When
// the queue does not take it, the failure is traced ("undeliverable") and
// returned, so that the call that would have completed fails instead of
// leaving its host to wait for ever.
[[nodiscard]] HRESULT post_delivery(std::unique_ptr<Delivery> delivery);

// The same through the message queue of the thread that owns `window`
// (its this_threads_delivery_window()), from any thread.
[[nodiscard]] HRESULT post_delivery_to(HWND window, std::unique_ptr<Delivery> delivery);
HWND this_threads_delivery_window();

// The same as post_delivery, held back by `milliseconds` instead of the
// delay switch.
[[nodiscard]] HRESULT post_delivery_after(UINT milliseconds, std::unique_ptr<Delivery> delivery);

template <typename Action>
std::unique_ptr<Delivery> make_delivery(Action action) {
  return std::make_unique<ActionDelivery<Action>>(std::move(action));
}

template <typename Action>
[[nodiscard]] HRESULT deliver_later(Action action) {
  return post_delivery(std::make_unique<ActionDelivery<Action>>(std::move(action)));
}

// The completion handler as the runtime uses it: asked for its own
// interface first, as a host's handler must answer.
template <typename Handler>
HRESULT usable_handler(Handler* handler, UniqueComPtr<Handler>& usable) {
  if (handler == nullptr) {
    return E_INVALIDARG;
  }
  return query_interface(handler, usable);
}

// The user data folder the runtime uses for a host's argument:
// WEBVIEW2_USER_DATA_FOLDER when set, else the argument, else the host
// program's full path with ".WebView2" appended. Made (with its missing
// parents) where it does not exist; the system's error when it cannot be.
HRESULT prepare_user_data_folder(PCWSTR argument);

// A controller's focus is refused (E_INVALIDARG) while its top-level window
// cannot take it: minimized or disabled. Traced ("refused MoveFocus ...").
[[nodiscard]] bool focus_refused(HWND parent);

// The name of an interface the stand-in knows, for the trace.
std::string interface_name(REFIID iid);

// QueryInterface of an object whose class implements a whole chain of
// versioned interfaces (`chain`, oldest first, `Latest` the last one) but
// offers only IUnknown and the first `version` of them. Traced.
template <typename Latest, size_t Count>
HRESULT query_versions(Latest* self, const IID* const (&chain)[Count], int version, REFIID iid, void** object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  bool offers = iid == IID_OF<IUnknown>;
  for (size_t index = 0; index < Count && static_cast<int>(index) < version; ++index) {
    offers = offers || iid == *chain[index];
  }
  *object = offers ? self : nullptr;
  const HRESULT result = offers ? S_OK : E_NOINTERFACE;
  trace("QueryInterface " + interface_name(iid) + " " + traced_result(result));
  if (offers) {
    self->AddRef();
  }
  return result;
}

HINSTANCE standin_module();

// --- the runtime library's entry ------------------------------------------------

// What the vendor's loader calls in EBWebView\x64\EmbeddedBrowserWebView.dll
// of the runtime folder it chose (embedded_browser.cpp).
extern "C" HRESULT STDAPICALLTYPE
CreateWebViewEnvironmentWithOptionsInternal(bool checks, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
                                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

// --- objects -------------------------------------------------------------------

// An environment's creation as the runtime starts it through either entry:
// traces the options, checks the handler and the apartment, answers with a
// failure injected for `call`, then with find_runtime()'s failure, and
// otherwise delivers the environment (or the completion's injected failure)
// later.
HRESULT create_environment(std::string_view call, ICoreWebView2EnvironmentOptions* options,
                           ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* completed_handler,
                           const std::function<HRESULT()>& find_runtime);

class PageEngine;

// An environment whose pages the engine shows, or (null) fetches.
UniqueComPtr<ICoreWebView2Environment> make_environment(std::shared_ptr<PageEngine> engine);
UniqueComPtr<ICoreWebView2ControllerOptions> make_controller_options();
// A controller whose web view shows its page in a child window of `parent`.
UniqueComPtr<ICoreWebView2Controller> make_controller(HWND parent, std::shared_ptr<PageEngine> engine);

// A web view showing its page in a new child window of `parent`.
UniqueComPtr<ICoreWebView2> make_web_view(HWND parent, std::shared_ptr<PageEngine> engine);
// The page window of a web view the stand-in made; null once it is gone.
HWND page_window_of(ICoreWebView2* web_view);
// Ends the page of a web view the stand-in made: its window goes.
void close_page(ICoreWebView2* web_view);

// Settings that tell `honour` what the engine can honour whenever one of
// those changes: whether scripts run, and the user agent.
UniqueComPtr<ICoreWebView2Settings> make_settings(
    std::function<void(BOOL scripts, const std::wstring& user_agent)> honour);
UniqueComPtr<ICoreWebView2WebMessageReceivedEventArgs> make_web_message_args(std::wstring source, std::wstring json);
