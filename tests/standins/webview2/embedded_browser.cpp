// The stand-in runtime as a fixed-version runtime folder, for tests, the
// demo and the benchmarks behind the vendor's WebView2Loader.dll (never
// shipped):
//   <folder>\msedgewebview2.exe                         (msedgewebview2.cpp)
//   <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll   (this entry and the
//                                                       stand-in's objects)
// The objects, the trace, the switches, the page simulation and the
// painting are those of the stand-in loader (loader.cpp); the switches'
// failures of the environment's creation use the call name
// "CreateWebViewEnvironmentWithOptionsInternal".
//
// What the vendor's loader of the pinned SDK does with such a folder, found
// by experiment under Wine 8 (the folder named by
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, as the launcher sets it for its
// webview2 folder, or inherited):
// - it loads <folder>\EBWebView\x64\EmbeddedBrowserWebView.dll and calls
//   its export CreateWebViewEnvironmentWithOptionsInternal with (true, 1,
//   the user data folder as the host passed it ("" from the launcher), the
//   host's options object, a completion handler); a failure the entry
//   returns reaches the host as it is, and so does a successful completion,
//   but a failed completion does not: the loader then completes the host's
//   creation with 0x80070002, as when it finds no runtime;
// - a folder without that library (or no folder and no installed runtime)
//   fails with 0x80070002; a library without the export fails with
//   0x8007007F;
// - it checks nothing else there: msedgewebview2.exe may be missing (a
//   launcher test runs a folder without it), and
//   neither file needs a version resource (the library was accepted without
//   one and with product versions 1.0.0.0, 86.0.616.0, 126.0.2592.51 and
//   200.0.0.0);
// - the Windows version does not matter: the test prefix reports Windows 7
//   (6.1.7601, Wine 8's default) and the loader runs the folder's runtime.
#include <string>

#include "base/module_path.h"
#include "standin.h"
#include "switches.h"

namespace {

constexpr std::string_view CREATE_ENVIRONMENT_INTERNAL = "CreateWebViewEnvironmentWithOptionsInternal";

// The runtime folder this library was loaded from: its path less
// STANDIN_RUNTIME_LIBRARY.
std::wstring runtime_folder() {
  const std::wstring library = module_path(standin_module()).value_or(std::wstring());
  const std::wstring_view inside = STANDIN_RUNTIME_LIBRARY;
  return library.size() > inside.size() ? library.substr(0, library.size() - inside.size() - 1) : library;
}

}  // namespace

// The runtime's entry that the vendor's loader calls once it has chosen
// this runtime: `runtime_type` 1 for a fixed-version folder, the user data
// folder as the host passed it, the host's options object and handler.
extern "C" HRESULT STDAPICALLTYPE
CreateWebViewEnvironmentWithOptionsInternal(bool checks, int runtime_type, PCWSTR user_data_folder, IUnknown* options,
                                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  trace(std::string(CREATE_ENVIRONMENT_INTERNAL) + " " + std::to_string(checks) + " " + std::to_string(runtime_type) +
        " " + traced_text(user_data_folder));
  trace("runtime " + traced_text(runtime_folder().c_str()));
  UniqueComPtr<ICoreWebView2EnvironmentOptions> environment_options;
  if (options != nullptr && FAILED(query_interface(options, environment_options))) {
    return E_NOINTERFACE;
  }
  return create_environment(CREATE_ENVIRONMENT_INTERNAL, environment_options.get(), handler,
                            [user_data_folder] { return prepare_user_data_folder(user_data_folder); });
}
