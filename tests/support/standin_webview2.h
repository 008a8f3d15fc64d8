#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "standins/webview2/switches.h"

// How the stand-in WebView2 runtime is to behave: the switches it reads
// from the environment (see tests/standins/webview2/switches.h).
struct StandInSwitches {
  std::wstring trace_file;           // empty: no trace
  bool no_runtime = false;           // no installed runtime
  int environment_version = 0;       // 0: the highest (10)
  int settings_version = 0;          // 0: the highest (9)
  std::wstring fail;                 // "<call>[:completion]=<HRESULT>;..."
  std::wstring null_result;          // "<call>[:completion];..."
  unsigned delay_ms = 0;             // completions and page events held back
  unsigned controller_delay_ms = 0;  // the controller's completion alone held back
  bool controller_never_completes = false;
  std::optional<std::wstring> user_data_folder;  // WEBVIEW2_USER_DATA_FOLDER
  bool page_engine = false;                      // pages run in headless Chromium (page_engine.h)
  std::optional<std::wstring> browser_folder;    // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER
  bool elevated_host = false;                    // the runtime ignores WEBVIEW2_USER_DATA_FOLDER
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
  ~ScopedStandInSwitches();

 private:
  std::map<std::wstring, std::optional<std::wstring>> previous_;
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
