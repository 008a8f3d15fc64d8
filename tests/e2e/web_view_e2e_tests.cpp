// The web view through the real launcher: what the launcher asks of the
// stand-in WebView2 runtime (its trace), how the page follows the window,
// what a page can do, and how the choice and failures of the runtime end.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>

#include "support/expected_web_view.h"
#include "support/files.h"
#include "support/installation.h"
#include "support/launcher_run.h"
#include "support/online_service.h"
#include "support/test_constants.h"
#include "support/webview2_trace.h"
#include "support/window_driver.h"
#include "window/web_view/web_view.h"

namespace {

constexpr HRESULT NO_RUNTIME = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
const std::string CREATE_ENVIRONMENT = "CreateCoreWebView2EnvironmentWithOptions";
// The runtime library's entry, which the vendor's loader calls.
const std::string CREATE_ENVIRONMENT_INTERNAL = "CreateWebViewEnvironmentWithOptionsInternal";

TraceCall call(std::string name, std::vector<std::string> arguments = {}) {
  return TraceCall{std::move(name), std::move(arguments)};
}

// The user's UI language as a locale name, as the system gives it to any
// program of this user.
std::wstring system_ui_language() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int length =
      LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, 32, LOCALE_ALLOW_NEUTRAL_NAMES);
  return length > 0 ? std::wstring(name) : std::wstring();
}

RECT client_area(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client;
}

}  // namespace

TEST(LauncherWebView, IsCreatedWithTheLaunchersValuesOnBothPaths) {
  struct Case {
    const char* path;
    bool online;
  };
  const Case cases[] = {{"local", false}, {"online", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::optional<OnlineServiceStandIn> service;
    if (c.online) {
      service.emplace();
      ASSERT_TRUE(service->listening()) << service->failure();
    } else {
      ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
    }
    const Installation installation;
    ASSERT_TRUE(installation.ready());
    const std::wstring trace_file = installation.root() + L"\\trace.txt";
    StandInSwitches switches;
    switches.trace_file = trace_file;
    ChildProcess launcher(with_standin_switches(installation.launcher_options(), switches));
    ASSERT_TRUE(launcher.started());
    std::wstring start_url = L"https://localhost/home";
    std::optional<RoveRecord> record;
    std::unique_ptr<WatchedServer> server;
    if (!c.online) {
      record = wait_for_rove_record(installation.state_dir(), START_WAIT_MS);
      ASSERT_TRUE(record && record->bound_port);
      server = std::make_unique<WatchedServer>(record->process_id);
      start_url = local_page_url(*record->bound_port);
    }
    const LauncherPage shown = wait_for_launcher_page(launcher, START_WAIT_MS);
    ASSERT_NE(shown.page, nullptr);
    // The creation's last step fits the bounds.
    ASSERT_TRUE(wait_until([&] { return has_call(read_trace(trace_file), "put_Bounds"); }, EVENT_WAIT_MS));
    if (c.online) {
      EXPECT_TRUE(child_process_ids(launcher.id()).empty()) << "the online path starts no server";
    }

    // The vendor's loader calls the runtime of the installation's webview2
    // folder (checks on, a fixed-version runtime, the user data folder as the
    // launcher passed it); then the creation up to the navigation. What
    // follows depends on the window's messages.
    std::vector<TraceCall> expected = expected_creation_calls(system_ui_language(), start_url);
    expected.front() = call(CREATE_ENVIRONMENT_INTERNAL, {"1", "1", "\"\""});
    std::vector<TraceCall> traced_calls = host_calls(read_trace(trace_file));
    traced_calls.resize(std::min(traced_calls.size(), expected.size()));
    EXPECT_EQ(to_text(traced_calls), to_text(expected));

    ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
    const LauncherEnd end = wait_for_launcher_end(launcher, server.get(), END_WAIT_MS);
    EXPECT_EQ(end.status, 0u);
    EXPECT_EQ(end.error_text, c.online ? "" : rove_standin_start_line(record->process_id, *record->bound_port));
  }
}

TEST(LauncherWebView, FillsTheClientAreaAndTakesTheFocusOnActivation) {
  ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
  const Installation installation;
  ASSERT_TRUE(installation.ready());
  LocalLauncher run(installation);
  ASSERT_TRUE(run.started());
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr);
  const HWND window = shown.window;
  const auto bounds_calls = [&] { return calls_named(run.trace(), {"put_Bounds"}); };
  // The web view covers the client area: the last bounds, the host window
  // and the page inside it.
  const auto follows_client_area = [&](const char* step) {
    const RECT client = client_area(window);
    EXPECT_TRUE(wait_until(
        [&] { return !bounds_calls().empty() && bounds_calls().back() == expected_bounds_call(client); },
        EVENT_WAIT_MS))
        << step << ": " << to_text(bounds_calls());
    const HWND host = GetWindow(window, GW_CHILD);
    ASSERT_NE(host, nullptr) << step;
    EXPECT_TRUE(wait_until([&] { return client_area(host).right == client.right &&
                                        client_area(host).bottom == client.bottom; },
                           EVENT_WAIT_MS))
        << step;
    EXPECT_EQ(GetParent(shown.page), host) << step;
  };

  follows_client_area("maximized");
  ASSERT_TRUE(restored_client_size(window, EVENT_WAIT_MS));
  follows_client_area("restored");
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 900, 640, SWP_NOMOVE | SWP_NOZORDER));
  follows_client_area("resized");

  const size_t before_minimize = bounds_calls().size();
  ASSERT_TRUE(send_and_wait(window, WM_SYSCOMMAND, SC_MINIMIZE));
  ASSERT_TRUE(wait_until([&] { return IsIconic(window) != FALSE; }, EVENT_WAIT_MS));
  Sleep(300);
  EXPECT_EQ(bounds_calls().size(), before_minimize) << "nothing follows a minimize";
  ASSERT_TRUE(send_and_wait(window, WM_SYSCOMMAND, SC_RESTORE));
  follows_client_area("restored from minimized");

  // Another window takes the foreground, then the launcher's is activated.
  const size_t focus_moves = calls_named(run.trace(), {"MoveFocus"}).size();
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                     nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SetForegroundWindow(other);
  ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == other; }, EVENT_WAIT_MS));
  ASSERT_TRUE(SetForegroundWindow(window));
  EXPECT_TRUE(run.traced_more_than("MoveFocus", focus_moves)) << "activation moves the focus into the page";
  EXPECT_EQ(calls_named(run.trace(), {"MoveFocus"}).back(), call("MoveFocus", {"PROGRAMMATIC"}));
  DestroyWindow(other);

  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.error_text, run.server_line());
}

TEST(LauncherWebView, APostedMessageChangesNothingAndWindowCloseLeavesTheMainWindowOpen) {
  ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
  const Installation installation;
  ASSERT_TRUE(installation.ready());
  LocalLauncher run(installation);
  ASSERT_TRUE(run.started());
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr);

  ASSERT_TRUE(page_posts_message(shown.page, L"\"hello from the page\""));
  ASSERT_TRUE(run.traced_more_than("event", 0));
  Sleep(300);
  EXPECT_FALSE(run.launcher->wait_for_exit(0)) << "the launcher keeps running";
  EXPECT_EQ(find_standin_page(shown.window), shown.page) << "the page stays";
  EXPECT_FALSE(run.server->ended_within(0));

  const HWND host = GetWindow(shown.window, GW_CHILD);
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(page_closes_window(shown.page));
  EXPECT_TRUE(wait_until([&] { return IsWindow(host) == FALSE; }, EVENT_WAIT_MS)) << "the host window goes";
  EXPECT_EQ(GetWindow(shown.window, GW_CHILD), nullptr) << "main_window is empty";
  EXPECT_TRUE(IsWindowVisible(shown.window)) << "main_window stays";
  Sleep(300);
  EXPECT_FALSE(run.launcher->wait_for_exit(0)) << "the launcher keeps running";
  EXPECT_FALSE(run.server->ended_within(0));

  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
  EXPECT_EQ(end.error_text, run.server_line()) << "nothing of the page's doing is reported";
}

TEST(LauncherWebView, UsesTheRuntimeOfItsWebview2FolderOrEndsWithOneErrorLine) {
  struct Case {
    const char* what;
    std::optional<RuntimeFolder> folder;
  };
  // Nothing else holds a runtime in any row: only the one in the folder can
  // serve.
  const Case cases[] = {
      {"a webview2 folder holding a runtime", RuntimeFolder::StandIn},
      {"an empty webview2 folder", RuntimeFolder::Empty},
      {"no runtime at all", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
    InstallationOptions layout;
    layout.private_runtime = c.folder;
    const Installation installation(layout);
    ASSERT_TRUE(installation.ready());
    const std::wstring runtime_dir = installation.directory() + L"\\webview2";
    LocalLauncher run(installation);
    ASSERT_TRUE(run.started());
    EXPECT_EQ(run.record->webview2_folder, c.folder ? std::optional<std::wstring>(runtime_dir) : std::nullopt)
        << "the server inherits the runtime selection";

    if (c.folder == RuntimeFolder::StandIn) {
      const LauncherPage shown = run.wait_for_page();
      ASSERT_NE(shown.page, nullptr);
      wchar_t page_text[256] = {};
      GetWindowTextW(shown.page, page_text, 256);
      EXPECT_EQ(std::wstring(page_text), local_page_url(run.port())) << "the page shows the start URL";
      EXPECT_EQ(calls_named(run.trace(), {"runtime"}), std::vector<TraceCall>{call("runtime", {traced(runtime_dir)})});
      ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
      const LauncherEnd end = run.end();
      EXPECT_EQ(end.status, 0u);
      EXPECT_EQ(end.error_text, run.server_line());
      continue;
    }
    const LauncherEnd end = run.end();
    EXPECT_EQ(end.status, 1u);
    EXPECT_TRUE(end.server_gone);
    EXPECT_EQ(end.server_exit_code, ENDED_BY_JOB) << "the job ended the server with the launcher";
    ASSERT_TRUE(end.error_text.starts_with(run.server_line())) << end.error_text;
    const std::string report = end.error_text.substr(run.server_line().size());
    EXPECT_TRUE(std::regex_match(report, error_report_shape("WindowsError", CREATE_ENVIRONMENT, NO_RUNTIME)))
        << report;
  }
}

TEST(LauncherWebView, EachFailingCreationStepEndsItWithOneErrorLineAndNoServer) {
  struct Case {
    const wchar_t* fail;
    const char* kind;
    std::string call;
    HRESULT result;
    WebViewLoader loader = WebViewLoader::Vendor;
  };
  const Case cases[] = {
      {L"CreateWebViewEnvironmentWithOptionsInternal=0x80004005", "WindowsError", CREATE_ENVIRONMENT, E_FAIL},
      // The vendor's loader does not hand on the error of a failed
      // completion from the runtime: it completes with 0x80070002, as when
      // it finds no runtime. Only the stand-in loader delivers a completion
      // error of the environment's creation as it is.
      {L"CreateWebViewEnvironmentWithOptionsInternal:completion=0x80070032", "CompletionError", CREATE_ENVIRONMENT,
       HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {L"CreateCoreWebView2EnvironmentWithOptions:completion=0x80070032", "CompletionError", CREATE_ENVIRONMENT,
       HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), WebViewLoader::StandIn},
      {L"CreateCoreWebView2ControllerWithOptions:completion=0x8007139F", "CompletionError",
       "CreateCoreWebView2ControllerWithOptions", HRESULT_FROM_WIN32(ERROR_INVALID_STATE)},
      {L"put_IsZoomControlEnabled=0x80070005", "WindowsError", "put_IsZoomControlEnabled", E_ACCESSDENIED},
      {L"AddScriptToExecuteOnDocumentCreated=0x80004004", "WindowsError", "AddScriptToExecuteOnDocumentCreated",
       E_ABORT},
      {L"Navigate=0x80070057", "WindowsError", "Navigate", E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
    InstallationOptions layout;
    layout.web_view_loader = c.loader;
    const Installation installation(layout);
    ASSERT_TRUE(installation.ready());
    StandInSwitches switches;
    switches.fail = c.fail;
    LocalLauncher run(installation, switches);
    ASSERT_TRUE(run.started());
    const LauncherEnd end = run.end();
    EXPECT_EQ(end.status, 1u);
    EXPECT_TRUE(end.server_gone);
    EXPECT_EQ(end.server_exit_code, ENDED_BY_JOB) << "the job ended the server with the launcher";
    ASSERT_TRUE(end.error_text.starts_with(run.server_line())) << end.error_text;
    const std::string report = end.error_text.substr(run.server_line().size());
    EXPECT_TRUE(std::regex_match(report, error_report_shape(c.kind, c.call, c.result))) << report;
  }
}
