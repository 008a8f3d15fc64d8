// Stand-in for the WebView2 runtime and its loader, for tests and the demo
// only (never shipped): WebView2Loader.dll exporting
// CreateCoreWebView2EnvironmentWithOptions and implementing the environment,
// controller options, controller, web view, settings and page events with
// the runtime's ABI. The same runtime also comes as a fixed-version runtime
// folder for the vendor's loader (embedded_browser.cpp). It behaves like the
// runtime where a host can notice:
// - the runtime folder: WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, when set,
//   replaces the folder argument; a folder (absolute, or relative to the
//   program) is a runtime only when it holds
//   EBWebView\x64\EmbeddedBrowserWebView.dll, else the creation fails with
//   0x80070002; a folder under \Edge\Application\ fails with 0x80070032;
//   without a folder the installed runtime is used;
// - the apartment: CO_E_NOTINITIALIZED without COM, RPC_E_CHANGED_MODE in a
//   multithreaded apartment;
// - completions and page events arrive through the message queue of the
//   thread that made the call, so a host that does not dispatch its
//   messages waits forever; a completion that queue does not take fails the
//   call that started it (traced "undeliverable <HRESULT>");
// - the environment, controller, web view and settings answer only on the
//   thread that made them: a call from another thread fails with
//   RPC_E_WRONG_THREAD (traced "wrong thread <call>");
// - the user data folder: WEBVIEW2_USER_DATA_FOLDER, when set, replaces
//   the argument; an empty one means "<full path of the host's program>.WebView2";
//   the runtime makes it (with its parents) once the runtime is found, and
//   the creation fails with the system's error when it cannot (traced
//   "user-data-folder <folder> <HRESULT>");
// - MoveFocus fails with E_INVALIDARG while the controller's top-level
//   window is minimized or disabled (traced "refused MoveFocus ...");
// - once the controller's parent window is destroyed, the controller is
//   closed: every method fails with HRESULT_FROM_WIN32(ERROR_INVALID_STATE)
//   (traced "closed <call> ..."), and the web view's handlers are released
//   (traced "released handlers <count>");
// - Navigate to an http URL of a loopback host requests the page on a
//   thread of its own (HTTP/1.1 GET with Host and an Accept of HTML) and,
//   once the result has come through the caller's message queue, traces
//   the status, content type and <title> ("navigation ..."); other URLs are
//   traced as not fetched;
// - the controller puts a page window (class "StandInWebView2Page") into
//   the host's window, which shows the loaded document's title (the URL
//   until then) and carries the URL as its window text.
//
// Switches (environment variables, read at every environment creation):
//   STANDIN_WEBVIEW2_TRACE=<file>         append one line per call the host
//                                         makes, flushed at once: the options
//                                         as read through their getters, the
//                                         folders as received (null vs ""),
//                                         InPrivate, each setting with its
//                                         value, the script, the URL, bounds,
//                                         visibility, focus moves, position
//                                         notifications, each completion
//                                         and page event delivered, each
//                                         page load, and each call refused
//                                         for its thread
//   STANDIN_WEBVIEW2_NO_RUNTIME=1         no installed runtime: a creation
//                                         without a runtime folder fails with
//                                         0x80070002
//   STANDIN_WEBVIEW2_ENVIRONMENT_VERSION=<n>  offer ICoreWebView2Environment
//                                         up to version n (default 10)
//   STANDIN_WEBVIEW2_SETTINGS_VERSION=<n> offer ICoreWebView2Settings up to
//                                         version n (default 9)
//   STANDIN_WEBVIEW2_FAIL=<call>=<HRESULT>[;...]  that call returns the
//                                         HRESULT; "<call>:completion=<HRESULT>"
//                                         delivers it as the completion's
//                                         error instead; <call> is the method
//                                         name as traced (e.g. Navigate,
//                                         put_IsZoomControlEnabled)
//   STANDIN_WEBVIEW2_NULL_RESULT=<call>[;...]  that getter ("<call>") or
//                                         completion ("<call>:completion")
//                                         succeeds without an object
//   STANDIN_WEBVIEW2_DELAY_MS=<ms>        hold back every completion and page
//                                         event by that long
//   STANDIN_WEBVIEW2_CONTROLLER_DELAY_MS=<ms>  hold back the controller's
//                                         completion alone by that long
//   STANDIN_WEBVIEW2_CONTROLLER_NEVER_COMPLETES=1  the controller's
//                                         completion never comes
//   STANDIN_WEBVIEW2_ELEVATED_HOST=1      the host runs elevated: the runtime
//                                         ignores WEBVIEW2_USER_DATA_FOLDER,
//                                         as runtime 150 and later ignore
//                                         every WEBVIEW2_* variable there
//                                         (traced "elevated host ignores
//                                         WEBVIEW2_USER_DATA_FOLDER");
//                                         WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
//                                         is the loader's to read
// Driving the page (from any process): WM_COPYDATA to the page window with
// dwData 1 and the posted value as UTF-16 JSON text simulates
// window.ipc.postMessage; dwData 2 simulates window.close(). The names and
// codes are in switches.h.

#include <string>

#include "base/module_path.h"
#include "standin.h"
#include "switches.h"

namespace {

constexpr std::string_view CREATE_ENVIRONMENT = "CreateCoreWebView2EnvironmentWithOptions";
constexpr wchar_t BROWSER_FOLDER_VARIABLE[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
constexpr HRESULT NO_RUNTIME = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

std::wstring program_directory() {
  const std::wstring directory = module_path(nullptr).value_or(std::wstring());
  return directory.substr(0, directory.find_last_of(L'\\'));
}

// Whether the runtime is found: in the folder named by the variable or the
// argument, or installed.
HRESULT runtime_state(PCWSTR folder_argument) {
  std::wstring folder = switch_value(BROWSER_FOLDER_VARIABLE);
  if (folder.empty() && folder_argument != nullptr) {
    folder = folder_argument;
  }
  if (folder.empty()) {
    trace("runtime installed");
    return switch_value(STANDIN_NO_RUNTIME_VARIABLE) == L"1" ? NO_RUNTIME : S_OK;
  }
  trace("runtime " + traced_text(folder.c_str()));
  if (folder.find(L"\\Edge\\Application\\") != std::wstring::npos) {
    return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
  }
  const bool relative = folder.size() < 2 || (folder[1] != L':' && folder[0] != L'\\');
  const std::wstring runtime_library =
      (relative ? program_directory() + L"\\" : std::wstring()) + folder + L"\\" + STANDIN_RUNTIME_LIBRARY;
  return GetFileAttributesW(runtime_library.c_str()) == INVALID_FILE_ATTRIBUTES ? NO_RUNTIME : S_OK;
}

}  // namespace

extern "C" HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* environmentOptions,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  trace(std::string(CREATE_ENVIRONMENT) + " " + traced_text(browserExecutableFolder) + " " +
        traced_text(userDataFolder));
  return create_environment(CREATE_ENVIRONMENT, environmentOptions, environmentCreatedHandler,
                            [browserExecutableFolder, userDataFolder] {
                              const HRESULT runtime = runtime_state(browserExecutableFolder);
                              return FAILED(runtime) ? runtime : prepare_user_data_folder(userDataFolder);
                            });
}
