// The web view through the real launcher: what the launcher asks of the
// stand-in WebView2 runtime (its trace), how the page follows the window,
// what a page can do, and the runtime it chooses. How a failing runtime ends
// the launcher is in the fault matrix.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/launcher/online_service.h"
#include "support/system/files.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"
#include "support/web_view/expected_web_view.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/test_window.h"
#include "support/windows/window_driver.h"
#include "window/web_view/web_view.h"

namespace {

// The runtime library's entry, which the vendor's loader calls.
const std::string CREATE_ENVIRONMENT_INTERNAL = "CreateWebViewEnvironmentWithOptionsInternal";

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
    // launcher passed it), which reads the launcher's options through it.
    // The host's own steps that follow are the web view tests' to compare;
    // here, the navigation goes to the path's start URL.
    std::vector<TraceCall> expected = expected_environment_calls(preferred_ui_language());
    expected.front() = call(CREATE_ENVIRONMENT_INTERNAL, {"1", "1", "\"\""});
    const std::vector<TraceCall> trace = read_trace(trace_file);
    std::vector<TraceCall> traced_calls = host_calls(trace);
    traced_calls.resize(std::min(traced_calls.size(), expected.size()));
    EXPECT_EQ(to_text(traced_calls), to_text(expected));
    EXPECT_EQ(to_text(calls_named(trace, {"Navigate"})), to_text({call("Navigate", {traced(start_url)})}));

    ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
    const LauncherEnd end = wait_for_launcher_end(launcher, server.get(), END_WAIT_MS);
    EXPECT_EQ(end.status, 0u);
    EXPECT_EQ(end.error_text, c.online ? "" : rove_standin_start_line(record->process_id, *record->bound_port));
  }
}

TEST(LauncherWebView, FillsTheClientAreaAndTakesTheFocusOnActivation) {
  LocalStart start;
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr);
  const HWND window = shown.window;
  const auto bounds_calls = [&] { return calls_named(run.trace(), {"put_Bounds"}); };
  // The web view covers the client area: the last bounds, the host window
  // and the page inside it.
  const auto follows_client_area = [&](const char* step) {
    const RECT client = client_rect(window);
    EXPECT_TRUE(
        wait_until([&] { return !bounds_calls().empty() && bounds_calls().back() == expected_bounds_call(client); },
                   EVENT_WAIT_MS))
        << step << ": " << to_text(bounds_calls());
    const HWND host = GetWindow(window, GW_CHILD);
    ASSERT_NE(host, nullptr) << step;
    EXPECT_TRUE(
        wait_until([&] { return client_rect(host).right == client.right && client_rect(host).bottom == client.bottom; },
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
  ASSERT_TRUE(minimize_and_wait(window, EVENT_WAIT_MS));
  Sleep(300);
  EXPECT_EQ(bounds_calls().size(), before_minimize) << "nothing follows a minimize";
  ASSERT_TRUE(restore_from_minimized(window, EVENT_WAIT_MS));
  follows_client_area("restored from minimized");

  // Another window takes the foreground, then the launcher's is activated.
  const size_t focus_moves = calls_named(run.trace(), {"MoveFocus"}).size();
  const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                     nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(other, nullptr);
  SkippedRows skipped;
  if (foreground_available(other)) {
    ASSERT_TRUE(SetForegroundWindow(window));
    EXPECT_TRUE(run.traced_more_than("MoveFocus", focus_moves)) << "activation moves the focus into the page";
    EXPECT_EQ(calls_named(run.trace(), {"MoveFocus"}).back(), call("MoveFocus", {"PROGRAMMATIC"}));
  } else {
    skipped.add("activation moves the focus into the page", FOREGROUND_REFUSED);
  }
  DestroyWindow(other);

  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.error_text, run.server_line());
  skipped.report();
}

TEST(LauncherWebView, APostedMessageChangesNothingAndWindowCloseLeavesTheMainWindowOpen) {
  LocalStart start;
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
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
  // The controller closed with its parent window; the subclass's calls on
  // it fail, and the launcher takes no notice.
  ASSERT_TRUE(restored_client_size(shown.window, EVENT_WAIT_MS));
  EXPECT_TRUE(run.traced_more_than("closed", 0)) << "main_window's resize reaches the closed controller";
  EXPECT_EQ(calls_named(run.trace(), {"released"}).back(), call("released", {"handlers", "2"}));
  Sleep(300);
  EXPECT_FALSE(run.launcher->wait_for_exit(0)) << "the launcher keeps running";
  EXPECT_FALSE(run.server->ended_within(0));

  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
  EXPECT_EQ(end.error_text, run.server_line()) << "nothing of the page's doing is reported";
}

TEST(LauncherWebView, UsesTheRuntimeOfItsWebview2Folder) {
  // Nothing else holds a runtime: only the one in the folder can serve. The
  // rows where the folder holds none are in the fault matrix.
  LocalStart start;
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const std::wstring runtime_dir = start.installation.directory() + L"\\webview2";
  EXPECT_EQ(run.record->webview2_folder, runtime_dir) << "the server inherits the runtime selection";
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr);
  wchar_t page_text[256] = {};
  // The buffer takes 255 characters and the terminator. A longer title would be cut and the
  // comparison would fail.
  GetWindowTextW(shown.page, page_text, 256);
  EXPECT_EQ(std::wstring(page_text), local_page_url(run.port())) << "the page shows the start URL";
  // The whole list is compared, so a second runtime entry fails the test just as a wrong folder
  // does.
  EXPECT_EQ(calls_named(run.trace(), {"runtime"}), std::vector<TraceCall>{call("runtime", {traced(runtime_dir)})});
  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.error_text, run.server_line());
}
