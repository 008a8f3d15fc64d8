#pragma once

#include <windows.h>

#include <list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "standins/webview2/switches.h"
#include "support/system/environment.h"

// How the stand-in WebView2 runtime is to behave: one field for each of
// its switches, which tests/standins/webview2/switches.h describes; an
// empty, zero or false field leaves its switch unset.
struct StandInSwitches {
  std::wstring trace_file;                       // STANDIN_WEBVIEW2_TRACE
  bool no_runtime = false;                       // STANDIN_WEBVIEW2_NO_RUNTIME
  int environment_version = 0;                   // STANDIN_WEBVIEW2_ENVIRONMENT_VERSION
  int settings_version = 0;                      // STANDIN_WEBVIEW2_SETTINGS_VERSION
  std::wstring fail;                             // STANDIN_WEBVIEW2_FAIL
  std::wstring null_result;                      // STANDIN_WEBVIEW2_NULL_RESULT
  unsigned delay_ms = 0;                         // STANDIN_WEBVIEW2_DELAY_MS
  unsigned controller_delay_ms = 0;              // STANDIN_WEBVIEW2_CONTROLLER_DELAY_MS
  bool controller_never_completes = false;       // STANDIN_WEBVIEW2_CONTROLLER_NEVER_COMPLETES
  std::wstring close_with_completion;            // STANDIN_WEBVIEW2_CLOSE_WITH_COMPLETION
  std::optional<std::wstring> user_data_folder;  // WEBVIEW2_USER_DATA_FOLDER (the runtime's own)
  bool page_engine = false;                      // STANDIN_WEBVIEW2_PAGE_ENGINE
  std::optional<std::wstring> browser_folder;    // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER (the runtime's own)
  bool elevated_host = false;                    // STANDIN_WEBVIEW2_ELEVATED_HOST
};

// The variable that names the runtime's user data folder, over the host's
// argument.
inline constexpr wchar_t USER_DATA_FOLDER_VARIABLE[] = L"WEBVIEW2_USER_DATA_FOLDER";

// The switches as environment changes for a child process (ChildOptions):
// every switch is set or removed, so nothing leaks in from the test's own.
std::map<std::wstring, std::optional<std::wstring>> standin_environment(const StandInSwitches& switches);

// The switches set in this process's own environment while the value
// lives, and the previous values put back afterwards.
class ScopedStandInSwitches {
 public:
  explicit ScopedStandInSwitches(const StandInSwitches& switches);
  ScopedStandInSwitches(const ScopedStandInSwitches&) = delete;
  ScopedStandInSwitches& operator=(const ScopedStandInSwitches&) = delete;

 private:
  std::list<ScopedEnvironmentVariable> variables_;
};

// The stand-in runtime as the build lays it out: a fixed-version runtime
// folder.
std::wstring standin_runtime_folder();

// What a "webview2" folder holds.
enum class RuntimeFolder {
  StandIn,              // the stand-in runtime: browser program and runtime library
  Empty,                // nothing
  WithoutLibrary,       // the browser program alone
  WithoutBrowser,       // the runtime library alone
  LibraryWithoutEntry,  // a runtime library that lacks the runtime's entry
};

// Lays out `folder` (made where missing) with those contents.
bool make_standin_runtime_folder(const std::wstring& folder, RuntimeFolder contents = RuntimeFolder::StandIn);

// The stand-in's page window below `ancestor` (any process); null if none.
HWND find_standin_page(HWND ancestor);

// The page posts a value (given as JSON text), as window.ipc.postMessage
// does; the page calls window.close(). True when the page window took it.
bool page_posts_message(HWND page, std::wstring_view json);
bool page_closes_window(HWND page);
