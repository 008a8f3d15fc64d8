// The smallest WebView2 host of ours, the fair floor the launcher is measured
// against: the minimal window program (minimal_window.cpp) plus what every
// WebView2 host does before its page shows, and nothing more:
//   - a single-threaded apartment and OLE on the main thread;
//   - WebView2Loader.dll imported when the program starts, through the same
//     import library as the launcher;
//   - the environment, created through that loader with the runtime that
//     the launcher would get: the "webview2" folder beside the program when
//     there is one, otherwise the one the loader finds;
//   - a controller in the window, sized to its client area, and one
//     navigation (about:blank).
// Built from this file alone with our own WebView2 declarations
// (src/window/web_view/webview2_interfaces.h) and base's COM helpers; it
// checks nothing and reports nothing: a failed step leaves the window empty.
// The benchmarks run it from the launcher's installation directory, so that
// both find the same loader and runtime.
//
// How it is built for the figures: by the bench preset (build/bench), with
// the launcher's release flags (MinSizeRel, stripped: no debug sections) and,
// like the product's code, without exceptions (bench/CMakeLists.txt). It
// allocates nothing through the C++ runtime (static completion handlers, a
// fixed path buffer): a std::wstring or an operator new would link the C++
// exception runtime, some 170 KiB that Wine copies into the private memory of
// a program whose sections are not page-aligned, and the floor would no
// longer be the smallest host.
#include "bench/web_view_floor.h"

#include <windows.h>
#include <objbase.h>
#include <ole2.h>

#include <cwchar>
#include <iterator>

#include "base/com_implementation.h"
#include "base/com_ptr.h"
#include "window/web_view/webview2_interfaces.h"

namespace {

constexpr const wchar_t* WINDOW_CLASS = L"LumatroveBenchWebViewFloor";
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
// the start is never given up, so the runtime's releases never delete them,
// and the program needs no heap allocation of the C++ runtime.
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

int main() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  OleInitialize(nullptr);
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = WINDOW_CLASS;
  if (!RegisterClassExW(&window_class)) {
    return 1;
  }
  main_window = CreateWindowExW(0, WINDOW_CLASS, WEB_VIEW_FLOOR_TITLE.data(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
  if (main_window == nullptr) {
    return 1;
  }
  ShowWindow(main_window, SW_SHOWMAXIMIZED);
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
