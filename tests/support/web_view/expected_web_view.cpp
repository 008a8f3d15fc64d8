#include "support/web_view/expected_web_view.h"

#include <string>
#include <utility>

std::vector<TraceCall> expected_environment_calls(std::wstring_view language) {
  return {
      call("CreateCoreWebView2EnvironmentWithOptions", {"null", "\"\""}),
      call("EnvironmentOptions.AdditionalBrowserArguments", {traced(EXPECTED_BROWSER_ARGUMENTS)}),
      call("EnvironmentOptions.Language", {traced(language)}),
      call("EnvironmentOptions.TargetCompatibleBrowserVersion", {traced(EXPECTED_TARGET_BROWSER_VERSION)}),
      call("EnvironmentOptions.AllowSingleSignOnUsingOSPrimaryAccount", {"FALSE"}),
  };
}

std::vector<TraceCall> expected_creation_calls(std::wstring_view language, std::wstring_view start_url) {
  std::vector<TraceCall> calls = expected_environment_calls(language);
  const std::vector<TraceCall> after_environment = {
      call("CreateCoreWebView2ControllerOptions"),
      call("put_IsInPrivateModeEnabled", {"FALSE"}),
      call("CreateCoreWebView2ControllerWithOptions", {"parent=\"LumatroveWebViewHost\"", "InPrivate=FALSE"}),
      call("get_CoreWebView2"),
      call("get_Settings"),
      call("put_IsStatusBarEnabled", {"FALSE"}),
      call("put_AreDefaultContextMenusEnabled", {"TRUE"}),
      call("put_IsZoomControlEnabled", {"FALSE"}),
      call("put_AreDevToolsEnabled", {"FALSE"}),
      call("put_IsPinchZoomEnabled", {"FALSE"}),
      call("put_IsSwipeNavigationEnabled", {"FALSE"}),
      call("put_IsNonClientRegionSupportEnabled", {"TRUE"}),
      call("add_WindowCloseRequested"),
      call("AddScriptToExecuteOnDocumentCreated", {traced(EXPECTED_IPC_SCRIPT)}),
      call("complete", {"AddScriptToExecuteOnDocumentCreated", "0x00000000"}),
      call("add_WebMessageReceived"),
      call("Navigate", {traced(start_url)}),
  };
  calls.insert(calls.end(), after_environment.begin(), after_environment.end());
  return calls;
}

TraceCall expected_bounds_call(const RECT& client) {
  return call("put_Bounds", {"0", "0", std::to_string(client.right), std::to_string(client.bottom)});
}

std::vector<TraceCall> expected_showing_calls(const RECT& client) {
  return {call("put_IsVisible", {"TRUE"}), call("MoveFocus", {"PROGRAMMATIC"}), expected_bounds_call(client)};
}

std::vector<TraceCall> host_calls(const std::vector<TraceCall>& trace) {
  std::vector<TraceCall> calls;
  for (const TraceCall& traced_call : trace) {
    const bool runtime_side =
        traced_call.name == "runtime" || traced_call.name == "QueryInterface" || traced_call.name == "released" ||
        traced_call.name == "navigation" || traced_call.name == "NotifyParentWindowPositionChanged" ||
        traced_call.name == "user-data-folder" || traced_call.name == "refused" || traced_call.name == "closed" ||
        traced_call.name == "withheld" ||
        (traced_call.name == "complete" && traced_call.arguments.front() != "AddScriptToExecuteOnDocumentCreated");
    if (!runtime_side) {
      calls.push_back(traced_call);
    }
  }
  return calls;
}

std::wstring preferred_ui_language() {
  ULONG count = 0;
  ULONG size = 0;
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) {
    return {};
  }
  // A list of names, each ending in NUL, the list in another NUL.
  std::wstring names(size, L'\0');
  if (!GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size) || count == 0) {
    return {};
  }
  return names.c_str();
}
