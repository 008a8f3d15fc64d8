// The smallest WebView2 host of ours, shared by both WebView2 floors: a
// window as minimal_window.cpp makes it plus what every WebView2 host does
// before its page shows, and nothing more:
//   - a single-threaded apartment and OLE on the main thread;
//   - WebView2Loader.dll imported when the program starts, through the same
//     import library as the launcher;
//   - the environment, created through that loader with the runtime that
//     the launcher would get: the "webview2" folder beside the program when
//     there is one, otherwise the one the loader finds;
//   - a controller in the window, sized to its client area, and one
//     navigation (about:blank).
// It checks nothing and reports nothing: a failed step leaves the window
// empty.
//
// It allocates nothing through the C++ runtime (static completion handlers,
// a fixed path buffer), so that the floors link none of it; see
// docs/benchmarks.md.
#include "bench/web_view_host.h"

#include <objbase.h>
#include <ole2.h>

#include <cwchar>
#include <iterator>

#include "base/com_implementation.h"
#include "base/com_ptr.h"
#include "bench/floor_window.h"
#include "window/web_view/webview2_interfaces.h"

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"LumatroveBenchWebViewHost";
constexpr const wchar_t* START_URL = L"about:blank";

HWND main_window = nullptr;
UniqueComPtr<ICoreWebView2Controller> controller;

class ControllerCreated final : public ComImplementation<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> {
 public:
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Controller* created) override {
    if (FAILED(error) || created == nullptr) {
      return S_OK;
    }
    controller = UniqueComPtr<ICoreWebView2Controller>::share(created);
    RECT bounds;
    GetClientRect(main_window, &bounds);
    controller->put_Bounds(bounds);
    UniqueComPtr<ICoreWebView2> web_view;
    if (SUCCEEDED(controller->get_CoreWebView2(web_view.put())) && web_view) {
      web_view->Navigate(START_URL);
    }
    return S_OK;
  }
};

// The completion handlers are static objects: the reference each holds from
// the start is never given up, so the runtime's releases never delete them.
ControllerCreated controller_created;

class EnvironmentCreated final : public ComImplementation<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> {
 public:
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT error, ICoreWebView2Environment* environment) override {
    if (SUCCEEDED(error) && environment != nullptr) {
      environment->CreateCoreWebView2Controller(main_window, &controller_created);
    }
    return S_OK;
  }
};

EnvironmentCreated environment_created;

// The "webview2" folder beside the program, written into `folder`; false
// when there is none (or its path does not fit).
bool find_private_runtime_folder(wchar_t (&folder)[MAX_PATH]) {
  constexpr wchar_t NAME[] = L"webview2";
  const DWORD length = GetModuleFileNameW(nullptr, folder, MAX_PATH);
  wchar_t* const separator = length > 0 && length < MAX_PATH ? std::wcsrchr(folder, L'\\') : nullptr;
  if (separator == nullptr || separator + std::size(NAME) >= std::end(folder)) {
    return false;
  }
  std::wcscpy(separator + 1, NAME);
  const DWORD attributes = GetFileAttributesW(folder);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_SIZE && controller) {
    RECT bounds;
    GetClientRect(window, &bounds);
    controller->put_Bounds(bounds);
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int run_web_view_host(const wchar_t* title, const HostWindowCalls& calls) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  OleInitialize(nullptr);
  main_window = create_floor_window(WINDOW_CLASS, window_procedure, title);
  if (main_window == nullptr) {
    return 1;
  }
  if (calls.before_show != nullptr) {
    calls.before_show(main_window);
  }
  ShowWindow(main_window, SW_SHOWMAXIMIZED);
  if (calls.after_show != nullptr) {
    calls.after_show(main_window);
  }
  // Its completion arrives through the message loop below, and so does the
  // controller's.
  wchar_t runtime_folder[MAX_PATH];
  const bool has_runtime_folder = find_private_runtime_folder(runtime_folder);
  CreateCoreWebView2EnvironmentWithOptions(has_runtime_folder ? runtime_folder : nullptr, L"", nullptr,
                                           &environment_created);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  controller.reset();
  return static_cast<int>(message.wParam);
}
