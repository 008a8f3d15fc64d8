#include "window/web_view/web_view.h"

#include <objbase.h>

#include <optional>
#include <string>
#include <utility>

#include "window/web_view/environment_options.h"
#include "window/web_view/message_wait.h"
#include "window/web_view/web_view_handlers.h"
#include "window/web_view/web_view_subclass.h"

namespace {

using Failure = std::optional<WebViewError>;

// The failure of a call that returned `result`, if it failed.
Failure check(std::string_view call, HRESULT result) {
  if (FAILED(result)) {
    return WebViewError{call, result, WebViewFailure::Returned};
  }
  return std::nullopt;
}

// The failure of a call that hands over an object: it failed, or it
// succeeded without giving one.
template <typename Interface>
Failure check_object(std::string_view call, HRESULT result, const ComPtr<Interface>& object) {
  if (auto failure = check(call, result)) {
    return failure;
  }
  if (!object) {
    return WebViewError{call, E_POINTER, WebViewFailure::NullResult};
  }
  return std::nullopt;
}

// The failure of a Win32 call, from its last error.
WebViewError win32_failure(std::string_view call) {
  const DWORD error = GetLastError();
  return WebViewError{call, error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error), WebViewFailure::Returned};
}

// Waits for a creation's completion and takes over its object.
template <typename Handler, typename Object>
Failure await_object(std::string_view call, ObjectCompletion<Handler, Object>& completion, ComPtr<Object>& object) {
  pump_messages_until(completion.arrived);
  if (FAILED(completion.error)) {
    return WebViewError{call, completion.error, WebViewFailure::Completed};
  }
  if (!completion.object) {
    return WebViewError{call, E_POINTER, WebViewFailure::NullResult};
  }
  object = std::move(completion.object);
  return std::nullopt;
}

// Looks for a later version of an interface; `later` stays empty, without
// failure, when the object does not offer it.
template <typename Later, typename Interface>
Failure query_later(Interface* object, ComPtr<Later>& later) {
  const HRESULT result = query_interface(object, later);
  if (result == E_NOINTERFACE) {
    later.reset();
    return std::nullopt;
  }
  return check_object("QueryInterface", result, later);
}

void register_host_window_class() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = WEB_VIEW_HOST_CLASS;
  // Registered again on a later creation, which fails harmlessly.
  RegisterClassExW(&window_class);
}

Failure create_host_window(HWND main_window, HWND& host_window) {
  RECT client;
  if (!GetClientRect(main_window, &client)) {
    return win32_failure("GetClientRect");
  }
  host_window = CreateWindowExW(0, WEB_VIEW_HOST_CLASS, L"", WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, 0, 0,
                                client.right - client.left, client.bottom - client.top, main_window, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (host_window == nullptr) {
    return win32_failure("CreateWindowExW");
  }
  if (!SetWindowPos(host_window, HWND_TOP, 0, 0, 0, 0,
                    SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS)) {
    return win32_failure("SetWindowPos");
  }
  return std::nullopt;
}

Failure create_environment(ComPtr<ICoreWebView2Environment>& environment) {
  constexpr std::string_view CALL = "CreateCoreWebView2EnvironmentWithOptions";
  const auto options = make_environment_options(launcher_environment_options());
  const ComPtr<EnvironmentCompletion> completion(new EnvironmentCompletion);
  // No browser folder: the loader picks the runtime (and honours
  // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER); an empty user data folder: the
  // runtime's default place.
  if (auto failure = check(CALL, CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", options.get(), completion.get()))) {
    return failure;
  }
  return await_object(CALL, *completion, environment);
}

Failure create_controller(ICoreWebView2Environment* environment, HWND host_window,
                          ComPtr<ICoreWebView2Controller>& controller) {
  ComPtr<ICoreWebView2Environment10> environment10;
  if (auto failure = query_later(environment, environment10)) {
    return failure;
  }
  const ComPtr<ControllerCompletion> completion(new ControllerCompletion);
  if (!environment10) {
    constexpr std::string_view CALL = "CreateCoreWebView2Controller";
    if (auto failure = check(CALL, environment->CreateCoreWebView2Controller(host_window, completion.get()))) {
      return failure;
    }
    return await_object(CALL, *completion, controller);
  }
  constexpr std::string_view CALL = "CreateCoreWebView2ControllerWithOptions";
  ComPtr<ICoreWebView2ControllerOptions> options;
  if (auto failure = check_object("CreateCoreWebView2ControllerOptions",
                                  environment10->CreateCoreWebView2ControllerOptions(options.put()), options)) {
    return failure;
  }
  if (auto failure = check("put_IsInPrivateModeEnabled", options->put_IsInPrivateModeEnabled(FALSE))) {
    return failure;
  }
  if (auto failure = check(CALL, environment10->CreateCoreWebView2ControllerWithOptions(host_window, options.get(),
                                                                                         completion.get()))) {
    return failure;
  }
  return await_object(CALL, *completion, controller);
}

Failure apply_settings(ICoreWebView2* web_view) {
  ComPtr<ICoreWebView2Settings> settings;
  if (auto failure = check_object("get_Settings", web_view->get_Settings(settings.put()), settings)) {
    return failure;
  }
  if (auto failure = check("put_IsStatusBarEnabled", settings->put_IsStatusBarEnabled(FALSE))) {
    return failure;
  }
  if (auto failure = check("put_AreDefaultContextMenusEnabled", settings->put_AreDefaultContextMenusEnabled(TRUE))) {
    return failure;
  }
  if (auto failure = check("put_IsZoomControlEnabled", settings->put_IsZoomControlEnabled(FALSE))) {
    return failure;
  }
  if (auto failure = check("put_AreDevToolsEnabled", settings->put_AreDevToolsEnabled(FALSE))) {
    return failure;
  }
  ComPtr<ICoreWebView2Settings5> settings5;
  if (auto failure = query_later(settings.get(), settings5)) {
    return failure;
  }
  if (settings5) {
    if (auto failure = check("put_IsPinchZoomEnabled", settings5->put_IsPinchZoomEnabled(FALSE))) {
      return failure;
    }
  }
  ComPtr<ICoreWebView2Settings6> settings6;
  if (auto failure = query_later(settings.get(), settings6)) {
    return failure;
  }
  if (settings6) {
    if (auto failure = check("put_IsSwipeNavigationEnabled", settings6->put_IsSwipeNavigationEnabled(FALSE))) {
      return failure;
    }
  }
  ComPtr<ICoreWebView2Settings9> settings9;
  if (auto failure = query_later(settings.get(), settings9)) {
    return failure;
  }
  if (settings9) {
    if (auto failure = check("put_IsNonClientRegionSupportEnabled",
                             settings9->put_IsNonClientRegionSupportEnabled(TRUE))) {
      return failure;
    }
  }
  return std::nullopt;
}

Failure inject_ipc_script(ICoreWebView2* web_view) {
  constexpr std::string_view CALL = "AddScriptToExecuteOnDocumentCreated";
  const ComPtr<ScriptCompletion> completion(new ScriptCompletion);
  if (auto failure = check(CALL, web_view->AddScriptToExecuteOnDocumentCreated(IPC_SCRIPT, completion.get()))) {
    return failure;
  }
  pump_messages_until(completion->arrived);
  if (FAILED(completion->error)) {
    return WebViewError{CALL, completion->error, WebViewFailure::Completed};
  }
  return std::nullopt;
}

Failure fit_to_main_window(HWND main_window, HWND host_window, ICoreWebView2Controller* controller) {
  RECT bounds;
  if (!client_bounds(main_window, bounds)) {
    return win32_failure("GetClientRect");
  }
  if (auto failure = check("put_Bounds", controller->put_Bounds(bounds))) {
    return failure;
  }
  if (!SetWindowPos(host_window, nullptr, 0, 0, bounds.right, bounds.bottom,
                    SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS)) {
    return win32_failure("SetWindowPos");
  }
  return std::nullopt;
}

}  // namespace

WebViewResult create_web_view(HWND main_window, std::wstring_view start_url) {
  // The thread is already a single-threaded apartment; this only makes sure.
  static_cast<void>(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  register_host_window_class();

  WebView created;
  if (auto failure = create_host_window(main_window, created.host_window)) {
    return *failure;
  }
  ComPtr<ICoreWebView2Environment> environment;
  if (auto failure = create_environment(environment)) {
    return *failure;
  }
  if (auto failure = create_controller(environment.get(), created.host_window, created.controller)) {
    return *failure;
  }
  if (auto failure = check_object("get_CoreWebView2", created.controller->get_CoreWebView2(created.web_view.put()),
                                  created.web_view)) {
    return *failure;
  }
  ICoreWebView2* const web_view = created.web_view.get();
  if (auto failure = apply_settings(web_view)) {
    return *failure;
  }
  EventRegistrationToken token{};
  if (auto failure = check("add_WindowCloseRequested",
                           web_view->add_WindowCloseRequested(make_window_close_handler(created.host_window).get(),
                                                              &token))) {
    return *failure;
  }
  if (auto failure = inject_ipc_script(web_view)) {
    return *failure;
  }
  if (auto failure = check("add_WebMessageReceived",
                           web_view->add_WebMessageReceived(make_web_message_handler(discard_page_message).get(),
                                                            &token))) {
    return *failure;
  }
  const std::wstring url(start_url);
  if (auto failure = check("Navigate", web_view->Navigate(url.c_str()))) {
    return *failure;
  }
  MainWindowFollowing following(follow_main_window(main_window, created.host_window, created.controller.share()));
  if (!following) {
    // SetWindowSubclass sets no last error: the failure has no code of its own.
    return WebViewError{"SetWindowSubclass", E_FAIL, WebViewFailure::Returned};
  }
  ICoreWebView2Controller* const controller = created.controller.get();
  if (auto failure = check("put_IsVisible", controller->put_IsVisible(TRUE))) {
    return *failure;
  }
  if (auto failure = check("MoveFocus", controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC))) {
    return *failure;
  }
  if (auto failure = fit_to_main_window(main_window, created.host_window, controller)) {
    return *failure;
  }
  // The subclass now lasts as long as main_window.
  static_cast<void>(following.release());
  return created;
}
