#include "window/web_view/web_view.h"

#include <commctrl.h>
#include <objbase.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/unique_resource.h"
#include "base/window_class.h"
#include "window/web_view/environment_options.h"
#include "window/web_view/message_wait.h"
#include "window/web_view/web_view_handlers.h"
#include "window/web_view/web_view_subclass.h"

namespace {

constexpr bool is_identifier_character(char character) {
  return character == '_' || (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
         (character >= 'a' && character <= 'z');
}

// The name of the function a call expression calls: the identifier just
// before its first parenthesis, e.g. "put_Bounds" for
// "controller->put_Bounds(bounds)". Found while compiling, so that a report
// names the call that failed as the platform's documentation does, and the
// program holds only that name, not the whole expression's text.
consteval std::string_view called_function(std::string_view call) {
  std::string_view callee = call.substr(0, call.find('('));
  while (!callee.empty() && callee.back() == ' ') {
    callee.remove_suffix(1);
  }
  size_t start = callee.size();
  while (start > 0 && is_identifier_character(callee[start - 1])) {
    --start;
  }
  return callee.substr(start);
}
static_assert(called_function("controller->put_Bounds(bounds)") == "put_Bounds");
static_assert(called_function("host = CreateWindowExW (0, L\"\")") == "CreateWindowExW");
static_assert(called_function("created.controller->get_CoreWebView2(created.web_view.put())") == "get_CoreWebView2");

}  // namespace

// Returns the error of a step (a std::optional<WebViewError>) from the
// enclosing function when the step failed.
#define RETURN_IF_ERROR(step) \
  do { \
    if (auto step_error = (step)) { \
      return *step_error; \
    } \
  } while (false)

// Returns the error of `call`, which returns an HRESULT, when it failed.
#define RETURN_IF_FAILED(call) RETURN_IF_ERROR(check(called_function(#call), (call)))

// Returns the error of `call`, a Win32 call, when it returned FALSE or null.
#define RETURN_IF_WIN32_FALSE(call) RETURN_IF_ERROR(check_win32(called_function(#call), (call)))

// Returns the error of `call`, which hands over `object`, when it failed or
// handed over none.
#define RETURN_IF_NO_OBJECT(call, object) RETURN_IF_ERROR(check_object(called_function(#call), (call), (object)))

// An asynchronous call as it started: its function's name and its HRESULT,
// for wait_for_completion and wait_for_object.
#define STARTED(call) \
  StartedCall { called_function(#call), (call) }

namespace {

struct StartedCall {
  std::string_view call;
  HRESULT result;
};

// Whether main_window was asked to close while the creation waits for the
// runtime: the user gave up on the page, and the waits end. A plain flag, not
// a per-thread one: creations run one at a time, on the main window's thread.
bool close_requested = false;

constexpr UINT_PTR CLOSE_WATCH_ID = 2;

LRESULT CALLBACK close_watch_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  if (message == WM_CLOSE && !close_requested) {
    close_requested = true;
    // Wakes a wait that took the request as a sent message.
    static_cast<void>(PostMessageW(window, WM_NULL, 0, 0));
  }
  // The request goes on to the window, whose loop handles it once it runs.
  return DefSubclassProc(window, message, wparam, lparam);
}

// Starts watching main_window for a close request: main_window, or null when
// the watch cannot be installed (the creation then runs unwatched).
HWND watch_for_close(HWND main_window) {
  close_requested = false;
  return SetWindowSubclass(main_window, close_watch_proc, CLOSE_WATCH_ID, 0) ? main_window : nullptr;
}

void stop_watching_for_close(HWND main_window) {
  static_cast<void>(RemoveWindowSubclass(main_window, close_watch_proc, CLOSE_WATCH_ID));
  close_requested = false;
}

// The watch of main_window for a close request, for as long as the creation runs.
using CloseWatch = UniqueAny<HWND, &stop_watching_for_close, 0>;

// The error of a call that returned a failing HRESULT.
[[nodiscard]] std::optional<WebViewError> check(std::string_view call, HRESULT result) {
  if (FAILED(result)) {
    return WebViewError{call, result, WebViewFailure::Returned};
  }
  return std::nullopt;
}

// The error of a call that hands over an object: it failed, or it succeeded
// without giving one.
template <typename Interface>
[[nodiscard]] std::optional<WebViewError> check_object(std::string_view call, HRESULT result,
                                                       const UniqueComPtr<Interface>& object) {
  RETURN_IF_ERROR(check(call, result));
  if (!object) {
    return WebViewError{call, E_POINTER, WebViewFailure::NullResult};
  }
  return std::nullopt;
}

// The error of a Win32 call, from its last error.
[[nodiscard]] WebViewError win32_failure(std::string_view call) {
  const DWORD error = GetLastError();
  return WebViewError{call, error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error), WebViewFailure::Returned};
}

// The error of a Win32 call that returned FALSE or a null handle.
template <typename Result>
[[nodiscard]] std::optional<WebViewError> check_win32(std::string_view call, Result result) {
  if (!result) {
    return win32_failure(call);
  }
  return std::nullopt;
}

// The error of an asynchronous call: it failed to start, or its completion,
// waited for here with the thread's messages pumped, brought an error.
template <typename Completion>
[[nodiscard]] std::optional<WebViewError> wait_for_completion(const StartedCall& started, Completion& completion) {
  RETURN_IF_ERROR(check(started.call, started.result));
  pump_messages_until(completion.arrived, close_requested);
  // The completion and a close request can arrive in one pass of the wait:
  // a completion's own failure is still the creation's error, and otherwise
  // the close ends the creation here, whether the completion came or not.
  if (completion.arrived && FAILED(completion.error)) {
    return WebViewError{started.call, completion.error, WebViewFailure::Completed};
  }
  if (close_requested) {
    return WebViewError{started.call, E_ABORT, WebViewFailure::GivenUp};
  }
  return std::nullopt;
}

// As wait_for_completion, and also when the completion brought no object;
// else `object` takes over the object it brings.
template <typename Handler, typename Object>
[[nodiscard]] std::optional<WebViewError> wait_for_object(const StartedCall& started,
                                                          ObjectCompletion<Handler, Object>& completion,
                                                          UniqueComPtr<Object>& object) {
  RETURN_IF_ERROR(wait_for_completion(started, completion));
  if (!completion.object) {
    return WebViewError{started.call, E_POINTER, WebViewFailure::NullResult};
  }
  object = std::move(completion.object);
  return std::nullopt;
}

// Looks for a later version of an interface; `later` stays empty, without
// error, when the object does not offer it.
template <typename Later, typename Interface>
[[nodiscard]] std::optional<WebViewError> query_later(Interface* object, UniqueComPtr<Later>& later) {
  const HRESULT result = query_interface(object, later);
  if (result == E_NOINTERFACE) {
    later.reset();
    return std::nullopt;
  }
  return check_object("QueryInterface", result, later);
}

// One page setting: its setter's name, how to call it and the value.
struct PageSetting {
  std::string_view setter;
  std::optional<WebViewError> (*apply)(ICoreWebView2Settings* settings, const PageSetting& setting);
  BOOL value;
};

// Calls SETTER of the settings interface `Settings` with the setting's
// value; a later interface the runtime does not offer is skipped.
template <typename Settings, auto SETTER>
[[nodiscard]] std::optional<WebViewError> apply_setting(ICoreWebView2Settings* settings, const PageSetting& setting) {
  if constexpr (std::is_same_v<Settings, ICoreWebView2Settings>) {
    return check(setting.setter, (settings->*SETTER)(setting.value));
  } else {
    UniqueComPtr<Settings> later;
    RETURN_IF_ERROR(query_later(settings, later));
    if (!later) {
      return std::nullopt;
    }
    return check(setting.setter, (later.get()->*SETTER)(setting.value));
  }
}

// clang-format reads the template's angle brackets here as comparisons.
// clang-format off
#define PAGE_SETTING(Settings, setter, value) \
  PageSetting { #setter, &apply_setting<Settings, &Settings::setter>, value }
// clang-format on

// The page settings, applied in this order.
constexpr PageSetting PAGE_SETTINGS[] = {
    PAGE_SETTING(ICoreWebView2Settings, put_IsStatusBarEnabled, FALSE),
    PAGE_SETTING(ICoreWebView2Settings, put_AreDefaultContextMenusEnabled, TRUE),
    PAGE_SETTING(ICoreWebView2Settings, put_IsZoomControlEnabled, FALSE),
    PAGE_SETTING(ICoreWebView2Settings, put_AreDevToolsEnabled, FALSE),
    PAGE_SETTING(ICoreWebView2Settings5, put_IsPinchZoomEnabled, FALSE),
    PAGE_SETTING(ICoreWebView2Settings6, put_IsSwipeNavigationEnabled, FALSE),
    PAGE_SETTING(ICoreWebView2Settings9, put_IsNonClientRegionSupportEnabled, TRUE),
};

#undef PAGE_SETTING

void register_host_window_class() {
  // Registered again on a later creation, which fails harmlessly.
  register_window_class(WEB_VIEW_HOST_CLASS, CS_HREDRAW | CS_VREDRAW, DefWindowProcW);
}

// The bounds of main_window's client area, (0, 0, width, height), or the
// error of GetClientRect.
[[nodiscard]] std::optional<WebViewError> read_client_bounds(HWND main_window, RECT& bounds) {
  if (!client_bounds(main_window, bounds)) {
    return win32_failure("GetClientRect");
  }
  return std::nullopt;
}

[[nodiscard]] std::optional<WebViewError> create_host_window(HWND main_window, HWND& host_window) {
  RECT bounds;
  RETURN_IF_ERROR(read_client_bounds(main_window, bounds));
  constexpr DWORD HOST_STYLE = WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE;
  RETURN_IF_WIN32_FALSE(host_window =
                            CreateWindowExW(0, WEB_VIEW_HOST_CLASS, L"", HOST_STYLE, 0, 0, bounds.right, bounds.bottom,
                                            main_window, nullptr, GetModuleHandleW(nullptr), nullptr));
  RETURN_IF_WIN32_FALSE(
      SetWindowPos(host_window, HWND_TOP, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS));
  return std::nullopt;
}

[[nodiscard]] std::optional<WebViewError> create_environment(UniqueComPtr<ICoreWebView2Environment>& environment) {
  const auto options = make_environment_options(launcher_environment_options());
  const UniqueComPtr<EnvironmentCompletion> completion(new EnvironmentCompletion);
  // No browser folder: the loader picks the runtime (and honours
  // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER); an empty user data folder: the
  // runtime's default place.
  RETURN_IF_ERROR(
      wait_for_object(STARTED(CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", options.get(), completion.get())),
                      *completion, environment));
  return std::nullopt;
}

[[nodiscard]] std::optional<WebViewError> create_controller(ICoreWebView2Environment* environment, HWND host_window,
                                                            UniqueComPtr<ICoreWebView2Controller>& controller) {
  UniqueComPtr<ICoreWebView2Environment10> environment10;
  RETURN_IF_ERROR(query_later(environment, environment10));
  const UniqueComPtr<ControllerCompletion> completion(new ControllerCompletion);
  if (!environment10) {
    RETURN_IF_ERROR(wait_for_object(STARTED(environment->CreateCoreWebView2Controller(host_window, completion.get())),
                                    *completion, controller));
    return std::nullopt;
  }
  UniqueComPtr<ICoreWebView2ControllerOptions> options;
  RETURN_IF_NO_OBJECT(environment10->CreateCoreWebView2ControllerOptions(options.put()), options);
  RETURN_IF_FAILED(options->put_IsInPrivateModeEnabled(FALSE));
  RETURN_IF_ERROR(wait_for_object(
      STARTED(environment10->CreateCoreWebView2ControllerWithOptions(host_window, options.get(), completion.get())),
      *completion, controller));
  return std::nullopt;
}

[[nodiscard]] std::optional<WebViewError> apply_settings(ICoreWebView2* web_view) {
  UniqueComPtr<ICoreWebView2Settings> settings;
  RETURN_IF_NO_OBJECT(web_view->get_Settings(settings.put()), settings);
  for (const PageSetting& setting : PAGE_SETTINGS) {
    RETURN_IF_ERROR(setting.apply(settings.get(), setting));
  }
  return std::nullopt;
}

[[nodiscard]] std::optional<WebViewError> inject_ipc_script(ICoreWebView2* web_view) {
  const UniqueComPtr<ScriptCompletion> completion(new ScriptCompletion);
  RETURN_IF_ERROR(wait_for_completion(
      STARTED(web_view->AddScriptToExecuteOnDocumentCreated(IPC_SCRIPT, completion.get())), *completion));
  return std::nullopt;
}

[[nodiscard]] std::optional<WebViewError> fit_to_main_window(HWND main_window, HWND host_window,
                                                             ICoreWebView2Controller* controller) {
  RECT bounds;
  RETURN_IF_ERROR(read_client_bounds(main_window, bounds));
  RETURN_IF_FAILED(controller->put_Bounds(bounds));
  RETURN_IF_WIN32_FALSE(SetWindowPos(host_window, nullptr, 0, 0, bounds.right, bounds.bottom,
                                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS));
  return std::nullopt;
}

[[nodiscard]] std::optional<WebViewError> create_into(HWND main_window, std::wstring_view start_url, WebView& created) {
  RETURN_IF_ERROR(create_host_window(main_window, created.host_window));
  UniqueComPtr<ICoreWebView2Environment> environment;
  RETURN_IF_ERROR(create_environment(environment));
  RETURN_IF_ERROR(create_controller(environment.get(), created.host_window, created.controller));
  RETURN_IF_NO_OBJECT(created.controller->get_CoreWebView2(created.web_view.put()), created.web_view);
  ICoreWebView2* const web_view = created.web_view.get();
  RETURN_IF_ERROR(apply_settings(web_view));
  EventRegistrationToken token{};
  RETURN_IF_FAILED(web_view->add_WindowCloseRequested(make_window_close_handler(created.host_window).get(), &token));
  RETURN_IF_ERROR(inject_ipc_script(web_view));
  RETURN_IF_FAILED(web_view->add_WebMessageReceived(make_web_message_handler(discard_page_message).get(), &token));
  const std::wstring url(start_url);
  RETURN_IF_FAILED(web_view->Navigate(url.c_str()));
  MainWindowSubclass subclass(follow_main_window(main_window, created.host_window, created.controller.share()));
  if (!subclass) {
    // SetWindowSubclass sets no last error: the failure has no code of its own.
    return WebViewError{"SetWindowSubclass", E_FAIL, WebViewFailure::Returned};
  }
  ICoreWebView2Controller* const controller = created.controller.get();
  RETURN_IF_FAILED(controller->put_IsVisible(TRUE));
  // The runtime refuses the focus (E_INVALIDARG) while main_window cannot
  // take it, for instance while minimized; the page stays all the same, and
  // the subclass moves the focus in on the next WM_SETFOCUS.
  static_cast<void>(controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
  RETURN_IF_ERROR(fit_to_main_window(main_window, created.host_window, controller));
  // The subclass now lasts as long as main_window.
  static_cast<void>(subclass.release());
  return std::nullopt;
}

}  // namespace

WebViewResult create_web_view(HWND main_window, std::wstring_view start_url) {
  // The thread is already a single-threaded apartment; this only makes sure.
  static_cast<void>(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  register_host_window_class();

  const CloseWatch close_watch(watch_for_close(main_window));
  WebView created;
  const std::optional<WebViewError> error = create_into(main_window, start_url, created);
  // A creation the user gave up on by closing main_window is no failure to
  // report: the close request, held by the window, ends the launcher as any
  // close does once its loop runs. A step that failed for its own reason is
  // reported all the same.
  if (error && error->failure != WebViewFailure::GivenUp) {
    return *error;
  }
  return created;
}
