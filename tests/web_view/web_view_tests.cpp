// The web view host against the stand-in runtime: a real top-level window
// stands in for the launcher's main window, and the stand-in's trace shows
// what the host asked of the runtime.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/text.h"
#include "support/seam/import_patch.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"
#include "support/system/temp_dir.h"
#include "support/system/test_constants.h"
#include "support/web_view/expected_web_view.h"
#include "support/web_view/standin_webview2.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/test_window.h"
#include "window/web_view/web_view.h"

namespace {

// HostRun opens this address unless a test passes another. ONLINE_URL serves the second row of
// FillsTheClientAreaAndShowsTheStartUrl, so that the host is seen to hand on an address with
// another scheme and no port unchanged.
constexpr wchar_t LOCAL_URL[] = L"http://127.0.0.1:49152/lum";
constexpr wchar_t ONLINE_URL[] = L"https://localhost/home";

// Drops the arguments but keeps the order and any repeated names, so comparing two such lists also
// catches a call made twice or out of turn.
std::vector<std::string> names_of(const std::vector<TraceCall>& calls) {
  std::vector<std::string> names;
  for (const TraceCall& traced_call : calls) {
    names.push_back(traced_call.name);
  }
  return names;
}

// A client rectangle starts at 0,0, so right and bottom are its width and height. Where the window
// lies in its parent is not compared.
bool same_size(HWND window, const RECT& expected) {
  const RECT client = client_rect(window);
  return client.right == expected.right && client.bottom == expected.bottom;
}

// One creation of a web view in a window of its own, with the stand-in
// steered by `switches` for as long as the value lives. Tables of cases use
// hidden windows, which go faster.
class HostRun {
 public:
  // `temp` is used only here, but its folder holds the trace, so it has to outlive the run.
  // `switches` is taken by value because the trace path is written into it: whatever path a caller
  // set is replaced.
  HostRun(const TempDir& temp, StandInSwitches switches, std::wstring_view url = LOCAL_URL, Shown shown = Shown::Yes)
      : window(shown), trace_file_(temp / (L"trace-" + std::to_wstring(++count_) + L".txt")) {
    switches.trace_file = trace_file_;
    switches_ = std::make_unique<ScopedStandInSwitches>(switches);
    result = create_web_view(window.handle(), url);
    // A navigation the runtime took loads its page later, through the
    // queue: waited for here, so that what a test reads next is the host's
    // doing alone.
    const bool navigated = has_call(trace(), "Navigate") && !(error() && error()->call == "Navigate");
    // A Navigate that failed has no page load to wait for, and waiting would use up the whole of
    // EVENT_WAIT_MS. A creation that fails in some step after Navigate is still waited for. The
    // outcome of the wait is not checked here.
    if (navigated) {
      wait_for("navigation");
    }
  }

  // Reads the file again on each call, so two calls can give different lists while the runtime is
  // still at work. A test whose checks must agree with each other keeps one copy in a local.
  [[nodiscard]] std::vector<TraceCall> trace() const { return read_trace(trace_file_); }
  // Points into `result`, so it is valid no longer than this run; null when the creation did not
  // end with a web view.
  [[nodiscard]] const WebView* web_view() const { return std::get_if<WebView>(&result); }
  // An empty value does not by itself mean that a page was made: a creation given up because of a
  // close request has no error either. Tests that need the page check web_view() instead.
  [[nodiscard]] std::optional<WebViewError> error() const {
    if (const auto* error = std::get_if<WebViewError>(&result)) {
      return *error;
    }
    return std::nullopt;
  }
  // The error's description, for failure messages.
  [[nodiscard]] std::string failure() const { return error() ? describe(*error()) : std::string(); }
  // Searched for anew on each call among the direct children of the main window, independently of
  // the handle that WebView reports. That lets a test compare the two, and gives null once the
  // host window is destroyed.
  [[nodiscard]] HWND host_window() const {
    return FindWindowExW(window.handle(), nullptr, WEB_VIEW_HOST_CLASS, nullptr);
  }
  [[nodiscard]] HWND page() const { return find_standin_page(window.handle()); }

  // Waits until the trace holds `count` calls of that name.
  bool wait_for(std::string_view name, size_t count = 1) const {
    // Dispatches this thread's messages between looks at the trace. Lines already there count too:
    // with two MoveFocus lines traced, the default count of 1 is met at once, so a test that wants
    // a new call passes the earlier number plus one. False when the time runs out first.
    return dispatch_until([&] { return calls_named(trace(), {name}).size() >= count; }, EVENT_WAIT_MS);
  }

  // Declared first, so it is made before the other members and destroyed after them: `result`
  // still has its window when it goes.
  TestWindow window;
  // Holds an error until the constructor assigns the real outcome, so that it cannot pass for a
  // web view before then.
  WebViewResult result = WebViewError{"", E_FAIL};

 private:
  // Shared by all runs in the process, so rows that use one TempDir still get a trace each:
  // trace-1.txt, then trace-2.txt, and so on.
  static inline int count_ = 0;
  std::wstring trace_file_;
  std::unique_ptr<ScopedStandInSwitches> switches_;
};

}  // namespace

// Compares the whole ordered list of host calls, so an extra, absent or reordered call fails here
// even when the page would look right. A deliberate change to the creation's steps has to be made
// in the expected lists too.
TEST(WebViewCreation, CallsTheRuntimeStepByStepWithTheLaunchersValues) {
  const TempDir temp;
  HostRun run(temp, {});
  ASSERT_NE(run.web_view(), nullptr) << run.failure();
  const auto trace = run.trace();
  const RECT client = client_rect(run.window.handle());
  // The host's calls, and the script's completion to show that the message
  // handler is added only after it.
  std::vector<TraceCall> expected = expected_creation_calls(preferred_ui_language(), LOCAL_URL);
  // The returned list lives until the loop ends, which is why its elements may be bound by
  // non-const reference and moved out.
  for (TraceCall& showing : expected_showing_calls(client)) {
    expected.push_back(std::move(showing));
  }
  // Compared as text so that a failure prints readable call lists.
  EXPECT_EQ(to_text(host_calls(trace)), to_text(expected));
}

// The main window stays hidden in these rows. WS_VISIBLE is still expected in the host window's
// style, because that bit belongs to the child itself; IsWindowVisible would answer false under a
// hidden parent.
TEST(WebViewCreation, FillsTheClientAreaAndShowsTheStartUrl) {
  struct Case {
    const char* name;
    const wchar_t* url;
  };
  const Case cases[] = {{"local", LOCAL_URL}, {"online", ONLINE_URL}};
  const TempDir temp;
  // A call for each row, so that a row whose assertion fails leaves the
  // later rows to run (as in each row loop below).
  const auto check_row = [&](const Case& c) {
    HostRun run(temp, {}, c.url, Shown::No);
    ASSERT_NE(run.web_view(), nullptr) << c.name;
    // Filtering on both names in one list checks their order as well: the script has to be
    // registered before the navigation, or the first document could load without it.
    const auto navigations = calls_named(run.trace(), {"Navigate", "AddScriptToExecuteOnDocumentCreated"});
    EXPECT_EQ(navigations,
              (std::vector<TraceCall>{call("AddScriptToExecuteOnDocumentCreated", {traced(EXPECTED_IPC_SCRIPT)}),
                                      call("Navigate", {traced(c.url)})}))
        << c.name;
    // Gives queued window work time to finish before the sizes are read.
    dispatch_for(100);
    const RECT client = client_rect(run.window.handle());
    ASSERT_NE(run.host_window(), nullptr) << c.name;
    EXPECT_EQ(run.host_window(), run.web_view()->host_window) << c.name;
    EXPECT_TRUE(same_size(run.host_window(), client)) << c.name;
    // WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE, no extended style.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(run.host_window(), GWL_STYLE)), 0x52000000u) << c.name;
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(run.host_window(), GWL_EXSTYLE)), 0u) << c.name;
    ASSERT_NE(run.page(), nullptr) << c.name;
    EXPECT_EQ(GetParent(run.page()), run.host_window()) << c.name << ": the runtime's window is in the host window";
    EXPECT_TRUE(same_size(run.page(), client)) << c.name;
    // The trace shows only that the navigation was asked for; the text of the page's window shows
    // that the address arrived there.
    wchar_t shown[256] = {};
    GetWindowTextW(run.page(), shown, 256);
    EXPECT_EQ(std::wstring(shown), c.url) << c.name;
  };
  for (const Case& c : cases) {
    check_row(c);
  }
}

TEST(WebViewCreation, TheHostWindowsClassRedrawsOnResizeAndHasNoProcedureIconCursorOrBrushOfItsOwn) {
  const TempDir temp;
  HostRun run(temp, {}, LOCAL_URL, Shown::No);
  ASSERT_NE(run.web_view(), nullptr) << run.failure();
  // The name is spelled out instead of taken from WEB_VIEW_HOST_CLASS, so a changed constant shows
  // up here. The lookup comes after the creation, which has to have registered the class by then.
  const std::optional<WNDCLASSEXW> host_class = registered_class(L"LumatroveWebViewHost");
  ASSERT_TRUE(host_class);
  EXPECT_EQ(host_class->style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
  EXPECT_EQ(host_class->lpfnWndProc, system_default_window_procedure());
  EXPECT_EQ(host_class->hIcon, nullptr);
  EXPECT_EQ(host_class->hIconSm, nullptr);
  EXPECT_EQ(host_class->hCursor, nullptr);
  EXPECT_EQ(host_class->hbrBackground, nullptr);
  EXPECT_EQ(host_class->lpszMenuName, nullptr);
  EXPECT_EQ(host_class->cbClsExtra, 0);
  EXPECT_EQ(host_class->cbWndExtra, 0);
}

TEST(WebViewCreation, UsesLaterInterfacesOnlyWhereTheRuntimeOffersThem) {
  struct Case {
    int environment_version;
    int settings_version;
    std::vector<std::string> controller_calls;
    std::vector<std::string> setting_calls;
  };
  // These four are expected with each settings version in the table, in this order; the later ones
  // follow them.
  const std::vector<std::string> base_settings = {"put_IsStatusBarEnabled", "put_AreDefaultContextMenusEnabled",
                                                  "put_IsZoomControlEnabled", "put_AreDevToolsEnabled"};
  // Appends at the end because the comparison below is by order. With put_IsPinchZoomEnabled alone
  // it gives five names, the new one last.
  auto with = [&](std::vector<std::string> later) {
    std::vector<std::string> all = base_settings;
    all.insert(all.end(), later.begin(), later.end());
    return all;
  };
  const std::vector<std::string> with_options = {"CreateCoreWebView2ControllerOptions", "put_IsInPrivateModeEnabled",
                                                 "CreateCoreWebView2ControllerWithOptions"};
  // The rows stand on both sides of each limit. Environment 10 goes through the options object and
  // 9 does not; settings 5 adds pinch zoom to what 4 has, 6 adds swipe navigation, and 9 adds the
  // non-client region, which 8 still lacks. Moving a limit by one version breaks a row.
  const Case cases[] = {
      {10, 9, with_options,
       with({"put_IsPinchZoomEnabled", "put_IsSwipeNavigationEnabled", "put_IsNonClientRegionSupportEnabled"})},
      {10, 8, with_options, with({"put_IsPinchZoomEnabled", "put_IsSwipeNavigationEnabled"})},
      {10, 6, with_options, with({"put_IsPinchZoomEnabled", "put_IsSwipeNavigationEnabled"})},
      {10, 5, with_options, with({"put_IsPinchZoomEnabled"})},
      {9, 4, {"CreateCoreWebView2Controller"}, base_settings},
      {1, 1, {"CreateCoreWebView2Controller"}, base_settings},
  };
  const TempDir temp;
  const auto check_row = [&](const Case& c) {
    StandInSwitches switches;
    switches.environment_version = c.environment_version;
    switches.settings_version = c.settings_version;
    HostRun run(temp, switches, LOCAL_URL, Shown::No);
    const std::string label =
        "environment " + std::to_string(c.environment_version) + ", settings " + std::to_string(c.settings_version);
    ASSERT_NE(run.web_view(), nullptr) << label << ": " << run.failure();
    const auto trace = run.trace();
    // The filter names the calls of both ways to make a controller, so a host that took both, or
    // the wrong one, would show it in the list.
    const std::vector<std::string> controller_calls =
        names_of(calls_named(trace, {"CreateCoreWebView2ControllerOptions", "put_IsInPrivateModeEnabled",
                                     "CreateCoreWebView2ControllerWithOptions", "CreateCoreWebView2Controller"}));
    const std::vector<std::string> setting_calls =
        names_of(calls_named(trace, {"put_IsStatusBarEnabled", "put_AreDefaultContextMenusEnabled",
                                     "put_IsZoomControlEnabled", "put_AreDevToolsEnabled", "put_IsPinchZoomEnabled",
                                     "put_IsSwipeNavigationEnabled", "put_IsNonClientRegionSupportEnabled"}));
    EXPECT_EQ(controller_calls, c.controller_calls) << label;
    EXPECT_EQ(setting_calls, c.setting_calls) << label;
  };
  for (const Case& c : cases) {
    check_row(c);
  }
}

TEST(WebViewFollowsMainWindow, BoundsMatchTheClientAreaExceptWhileMinimized) {
  const TempDir temp;
  HostRun run(temp, {});
  ASSERT_NE(run.web_view(), nullptr) << run.failure();
  const HWND window = run.window.handle();
  // Taking the last element needs at least one put_Bounds in the trace; the successful creation
  // asserted above has made one.
  auto last_bounds = [&] { return calls_named(run.trace(), {"put_Bounds"}).back(); };
  auto bounds_count = [&] { return calls_named(run.trace(), {"put_Bounds"}).size(); };
  // Checks three things that can part from each other: the bounds the runtime was given, the host
  // window's size and the size of the page's own window. The client area is read after the
  // dispatching, so it is the settled one.
  auto follows_client_area = [&](const char* step) {
    dispatch_for(100);
    const RECT client = client_rect(window);
    EXPECT_EQ(last_bounds(), expected_bounds_call(client)) << step;
    EXPECT_TRUE(same_size(run.host_window(), client)) << step;
    EXPECT_TRUE(same_size(run.page(), client)) << step;
  };

  // 640 by 480 is the outer size including the frame, so the expected bounds are read from the
  // window and not written as numbers.
  SetWindowPos(window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  follows_client_area("resized");
  ShowWindow(window, SW_MAXIMIZE);
  follows_client_area("maximized");

  // A minimized window has an empty client area, so following it would shrink the page to nothing.
  // An unchanged count shows that no such call was made, where looking at the last bounds alone
  // would not reveal a repeated call.
  const size_t before_minimize = bounds_count();
  ShowWindow(window, SW_MINIMIZE);
  dispatch_for(200);
  // Without a window that is really minimized, the unchanged count below would prove nothing.
  ASSERT_TRUE(IsIconic(window));
  EXPECT_EQ(bounds_count(), before_minimize) << "nothing follows a minimize";

  ShowWindow(window, SW_RESTORE);
  // Checked before any messages are dispatched: the window's size messages are sent within
  // ShowWindow, so the new bounds are expected by the time it returns.
  EXPECT_GT(bounds_count(), before_minimize);
  follows_client_area("restored");
  SetWindowPos(window, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
  follows_client_area("restored and resized");
}

namespace {

using SetWindowPosHook = Hook<"user32.dll", "SetWindowPos", decltype(SetWindowPos)>;

// A SetWindowPos call's flags, all that tells the calls apart: HWND_TOP,
// the place in the z-order the first one asks for, is the null handle that
// the others give.
std::string described_placement(UINT flags) {
  // The longest text, "flags 0xFFFFFFFF", takes 17 characters with its terminator, so nothing is
  // cut off.
  char text[32];
  std::snprintf(text, sizeof text, "flags 0x%X", flags);
  return text;
}

}  // namespace

// The host window is put on top of the main window's children without
// being moved, sized or activated, is fitted without a change of z-order or
// activation, and follows a resize without being moved; every placement is
// asynchronous.
TEST(WebViewFollowsMainWindow, PlacesItsHostWindowWithTheFlagsOfEachStep) {
  const TempDir temp;
  std::vector<std::string> placements;
  // Has to be in place before the HostRun, or the creation's own placements would be missed.
  // `placements` is declared earlier still because the hook refers to it, and `run` is destroyed
  // before both.
  const SetWindowPosHook placing(
      [&placements](HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags) {
        // The hook also sees calls for other windows, such as this test's own resize of the main
        // window, so the class name picks out the host window's.
        wchar_t class_name[64] = {};
        GetClassNameW(window, class_name, 64);
        if (std::wstring_view(class_name) == WEB_VIEW_HOST_CLASS) {
          placements.push_back(described_placement(flags));
        }
        // Passed on so that the windows really change; the hook only listens.
        return SetWindowPosHook::real(window, insert_after, x, y, width, height, flags);
      });
  HostRun run(temp, {});
  ASSERT_NE(run.web_view(), nullptr) << run.failure();
  // With the flag values added up, the first placement reads "flags 0x4213" and the second "flags
  // 0x4014". The comparison is by order, and a third placement during the creation would fail it.
  EXPECT_EQ(placements,
            (std::vector<std::string>{
                described_placement(SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER | SWP_ASYNCWINDOWPOS),
                described_placement(SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS)}))
      << "placed on top, then fitted";
  // Leaves only what the resize causes for the next comparison.
  placements.clear();
  SetWindowPos(run.window.handle(), nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
  dispatch_for(100);
  // One placement is expected, "flags 0x4016": the fitting flags 0x4014 plus SWP_NOMOVE, which is
  // 0x2.
  EXPECT_EQ(
      placements,
      (std::vector<std::string>{described_placement(SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS)}))
      << "sized to the resized client area";
}

TEST(WebViewFollowsMainWindow, FocusGoesIntoThePageAndMovesAreNotified) {
  const TempDir temp;
  HostRun run(temp, {});
  ASSERT_NE(run.web_view(), nullptr) << run.failure();
  const HWND window = run.window.handle();
  // A second window that can take the foreground and the focus away from the first, so that there
  // is an activation to observe.
  const TestWindow other;
  struct Case {
    const char* name;
    const char* traced;
    std::function<void()> act;
    bool needs_foreground;
  };
  // The activation row first gives the foreground to the other window and lets that settle. If the
  // main window were still active, setting it to the foreground again would bring no activation.
  // The other two rows work without the foreground.
  const Case cases[] = {
      {"activation", "MoveFocus",
       [&] {
         SetForegroundWindow(other.handle());
         SetFocus(other.handle());
         dispatch_for(100);
         SetForegroundWindow(window);
       },
       true},
      {"start of a move or resize", "MoveFocus", [&] { SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0); }, false},
      {"move", "NotifyParentWindowPositionChanged",
       [&] { SetWindowPos(window, nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); }, false},
  };
  SkippedRows skipped;
  for (const Case& c : cases) {
    dispatch_for(100);
    // Windows can refuse a program the foreground, which says nothing about the host. Such a row
    // is noted as skipped, and the remaining rows still run.
    if (c.needs_foreground && !foreground_available(other.handle())) {
      skipped.add(c.name, FOREGROUND_REFUSED);
      continue;
    }
    // Counted just before the action, because the creation and earlier rows have left MoveFocus
    // lines in the same trace.
    const size_t before = calls_named(run.trace(), {c.traced}).size();
    c.act();
    EXPECT_TRUE(run.wait_for(c.traced, before + 1)) << c.name;
    const auto calls = calls_named(run.trace(), {c.traced});
    // Compared through string_view, as == on two char pointers would compare addresses. The
    // argument is checked for the focus rows only; for the move it is enough that the notification
    // was made.
    if (std::string_view(c.traced) == "MoveFocus") {
      EXPECT_EQ(calls.back(), call("MoveFocus", {"PROGRAMMATIC"})) << c.name;
    }
  }
  skipped.report();
}

TEST(WebViewPage, APostedMessageChangesNothing) {
  struct Case {
    const char* name;
    const wchar_t* json;
    std::vector<std::string> reads;
  };
  // TryGetWebMessageAsString succeeds only for a message that is a string. For the object the
  // handler is therefore expected to go on and read the JSON form, which makes the third call.
  const Case cases[] = {
      {"string", L"\"hello from the page\"", {"args.get_Source", "args.TryGetWebMessageAsString"}},
      {"object",
       L"{\"kind\":\"ping\"}",
       {"args.get_Source", "args.TryGetWebMessageAsString", "args.get_WebMessageAsJson"}},
  };
  const TempDir temp;
  HostRun run(temp, {});
  ASSERT_NE(run.web_view(), nullptr) << run.failure();
  size_t events = 0;
  const auto check_row = [&](const Case& c) {
    // Both rows share one run and one growing trace, so this index marks where the row's own lines
    // start.
    const size_t calls_before = run.trace().size();
    ASSERT_TRUE(page_posts_message(run.page(), c.json)) << c.name;
    // Raised only once the post has succeeded: the first row waits for one event in the trace, the
    // second for two. A row that could not post does not make the next wait for an event that
    // never comes.
    ++events;
    ASSERT_TRUE(run.wait_for("event", events)) << c.name;
    // Leaves time for anything the handler might do after its reads, since the check is that
    // nothing more follows.
    dispatch_for(100);
    const auto trace = run.trace();
    std::vector<std::string> after;
    for (size_t i = calls_before; i < trace.size(); ++i) {
      after.push_back(trace[i].name);
    }
    std::vector<std::string> expected = {"page", "event"};
    expected.insert(expected.end(), c.reads.begin(), c.reads.end());
    EXPECT_EQ(after, expected) << c.name << ": the handler reads the message and calls nothing else";
    EXPECT_TRUE(IsWindow(run.host_window())) << c.name;
    EXPECT_TRUE(IsWindowVisible(run.window.handle())) << c.name;
  };
  for (const Case& c : cases) {
    check_row(c);
  }
}

TEST(WebViewPage, WindowCloseRemovesTheHostWindowAndKeepsTheMainWindow) {
  const TempDir temp;
  HostRun run(temp, {});
  ASSERT_NE(run.web_view(), nullptr) << run.failure();
  // Kept from before the close, because run.host_window() would afterwards find nothing and could
  // not tell that this very window was destroyed.
  const HWND host = run.host_window();
  ASSERT_TRUE(page_closes_window(run.page()));
  EXPECT_TRUE(dispatch_until([&] { return !IsWindow(host); }, EVENT_WAIT_MS));
  EXPECT_TRUE(has_call(run.trace(), "event"));
  EXPECT_TRUE(IsWindow(run.window.handle()));
  EXPECT_TRUE(IsWindowVisible(run.window.handle()));
  // A child window is destroyed with its parent, so the page's window is expected to be gone
  // without a step of its own.
  EXPECT_EQ(run.page(), nullptr) << "the page went with the host window";
  // The window still follows, without a host window to size.
  SetWindowPos(run.window.handle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  dispatch_for(100);
  EXPECT_TRUE(IsWindow(run.window.handle()));
}

TEST(WebViewRuntime, TheRuntimeFolderVariableSelectsTheRuntime) {
  const TempDir temp;
  const std::wstring runtime = temp / L"webview2";
  ASSERT_TRUE(make_standin_runtime_folder(runtime));
  const std::wstring empty = temp / L"empty";
  ASSERT_TRUE(CreateDirectoryW(empty.c_str(), nullptr));
  struct Case {
    const char* name;
    std::optional<std::wstring> folder;
    bool no_installed_runtime;
    HRESULT result;
  };
  // The flag in each row rules out the other source. The first row has no installed runtime, so
  // success must come from the folder; the next two have one and still fail, so a folder that is
  // set but unusable does not fall back to it.
  const Case cases[] = {
      {"runtime folder", runtime, true, S_OK},
      {"folder without a runtime", empty, false, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"missing folder", temp / L"missing", false, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
      {"installed runtime", std::nullopt, false, S_OK},
      {"no runtime at all", std::nullopt, true, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)},
  };
  const auto check_row = [&](const Case& c) {
    StandInSwitches switches;
    switches.browser_folder = c.folder;
    switches.no_runtime = c.no_installed_runtime;
    HostRun run(temp, switches, LOCAL_URL, Shown::No);
    const auto trace = run.trace();
    ASSERT_FALSE(trace.empty()) << c.name;
    // The folder argument is null in each row, including those where a folder is selected: the
    // variable is read by the loader and not by the host.
    EXPECT_EQ(trace.front(), call("CreateCoreWebView2EnvironmentWithOptions", {"null", "\"\""}))
        << c.name << ": the host leaves the choice to the loader";
    EXPECT_EQ(calls_named(trace, {"runtime"}).front(),
              c.folder ? call("runtime", {traced(*c.folder)}) : call("runtime", {"installed"}))
        << c.name;
    // The return leaves only this row's lambda; what follows is for the rows that fail.
    if (c.result == S_OK) {
      EXPECT_NE(run.web_view(), nullptr) << c.name;
      return;
    }
    ASSERT_TRUE(run.error()) << c.name;
    EXPECT_EQ(run.error()->call, "CreateCoreWebView2EnvironmentWithOptions") << c.name;
    EXPECT_EQ(run.error()->result, c.result) << c.name;
    const std::string description = run.failure();
    EXPECT_EQ(description.find('\n'), std::string::npos) << c.name;
    // The value is HRESULT_FROM_WIN32 of error 2: the failure bit 0x80000000, facility 7 as
    // 0x00070000, and the code 2.
    EXPECT_NE(description.find("hresult: 0x80070002"), std::string::npos) << description;
    EXPECT_NE(run.host_window(), nullptr) << c.name << ": the host window stays";
  };
  for (const Case& c : cases) {
    check_row(c);
  }
}

TEST(WebViewFailure, EachFailingStepGivesTheErrorOfItsCall) {
  struct Case {
    // `Call=0x...` makes the call itself return that value, while `Call:completion=0x...` lets the
    // call succeed and fails its completion. The two are expected as Returned and Completed.
    std::wstring fail;
    // Names a call or completion that reports success but hands over a null object. No failing
    // HRESULT exists then, and E_POINTER with NullResult is expected.
    std::wstring null_result;
    // With 9 the host has to use CreateCoreWebView2Controller; the rows with 0 reach the call that
    // takes options.
    int environment_version;
    std::string_view call;
    HRESULT result;
    WebViewFailure failure;
    // True from get_CoreWebView2 on, the first step that needs a controller. From there on a
    // failure also has a controller to release.
    bool controller_made;
  };
  // Arranged by the step that fails, from the environment to the final fitting. The hexadecimal
  // values match the expected names: 0x80070032 is Win32 error 50, ERROR_NOT_SUPPORTED, and
  // 0x8007139F is error 5023, ERROR_INVALID_STATE. A new step in the creation that can fail
  // belongs here with its own row.
  const Case cases[] = {
      {L"CreateCoreWebView2EnvironmentWithOptions=0x80004005", L"", 0, "CreateCoreWebView2EnvironmentWithOptions",
       E_FAIL, WebViewFailure::Returned, false},
      {L"CreateCoreWebView2EnvironmentWithOptions:completion=0x80070032", L"", 0,
       "CreateCoreWebView2EnvironmentWithOptions", HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED), WebViewFailure::Completed,
       false},
      {L"", L"CreateCoreWebView2EnvironmentWithOptions:completion", 0, "CreateCoreWebView2EnvironmentWithOptions",
       E_POINTER, WebViewFailure::NullResult, false},
      {L"CreateCoreWebView2ControllerOptions=0x8007000E", L"", 0, "CreateCoreWebView2ControllerOptions", E_OUTOFMEMORY,
       WebViewFailure::Returned, false},
      {L"put_IsInPrivateModeEnabled=0x80070057", L"", 0, "put_IsInPrivateModeEnabled", E_INVALIDARG,
       WebViewFailure::Returned, false},
      {L"CreateCoreWebView2ControllerWithOptions=0x80004005", L"", 0, "CreateCoreWebView2ControllerWithOptions", E_FAIL,
       WebViewFailure::Returned, false},
      {L"CreateCoreWebView2ControllerWithOptions:completion=0x8007139F", L"", 0,
       "CreateCoreWebView2ControllerWithOptions", HRESULT_FROM_WIN32(ERROR_INVALID_STATE), WebViewFailure::Completed,
       false},
      {L"CreateCoreWebView2Controller:completion=0x80004004", L"", 9, "CreateCoreWebView2Controller", E_ABORT,
       WebViewFailure::Completed, false},
      {L"", L"CreateCoreWebView2Controller:completion", 9, "CreateCoreWebView2Controller", E_POINTER,
       WebViewFailure::NullResult, false},
      {L"get_CoreWebView2=0x80004005", L"", 0, "get_CoreWebView2", E_FAIL, WebViewFailure::Returned, true},
      {L"", L"get_CoreWebView2", 0, "get_CoreWebView2", E_POINTER, WebViewFailure::NullResult, true},
      {L"get_Settings=0x80004005", L"", 0, "get_Settings", E_FAIL, WebViewFailure::Returned, true},
      {L"put_IsZoomControlEnabled=0x80070005", L"", 0, "put_IsZoomControlEnabled", E_ACCESSDENIED,
       WebViewFailure::Returned, true},
      {L"put_IsNonClientRegionSupportEnabled=0x80070005", L"", 0, "put_IsNonClientRegionSupportEnabled", E_ACCESSDENIED,
       WebViewFailure::Returned, true},
      {L"add_WindowCloseRequested=0x80004005", L"", 0, "add_WindowCloseRequested", E_FAIL, WebViewFailure::Returned,
       true},
      {L"AddScriptToExecuteOnDocumentCreated=0x80004005", L"", 0, "AddScriptToExecuteOnDocumentCreated", E_FAIL,
       WebViewFailure::Returned, true},
      {L"AddScriptToExecuteOnDocumentCreated:completion=0x80004004", L"", 0, "AddScriptToExecuteOnDocumentCreated",
       E_ABORT, WebViewFailure::Completed, true},
      {L"add_WebMessageReceived=0x80004005", L"", 0, "add_WebMessageReceived", E_FAIL, WebViewFailure::Returned, true},
      {L"Navigate=0x80070057", L"", 0, "Navigate", E_INVALIDARG, WebViewFailure::Returned, true},
      {L"put_IsVisible=0x80004005", L"", 0, "put_IsVisible", E_FAIL, WebViewFailure::Returned, true},
      {L"put_Bounds=0x80004005", L"", 0, "put_Bounds", E_FAIL, WebViewFailure::Returned, true},
  };
  const TempDir temp;
  const auto check_row = [&](const Case& c) {
    StandInSwitches switches;
    switches.fail = c.fail;
    switches.null_result = c.null_result;
    switches.environment_version = c.environment_version;
    HostRun run(temp, switches, LOCAL_URL, Shown::No);
    const std::string label(c.call);
    ASSERT_TRUE(run.error()) << label;
    EXPECT_EQ(run.error()->call, c.call) << label;
    EXPECT_EQ(run.error()->result, c.result) << label;
    EXPECT_EQ(run.error()->failure, c.failure) << label;
    EXPECT_EQ(run.failure().find('\n'), std::string::npos) << label;
    EXPECT_NE(run.host_window(), nullptr) << label << ": the host window stays";

    // What was made is released again, and main_window no longer moves it.
    const auto trace = run.trace();
    // Matches a whole line, name and arguments, so "released Environment" is not taken for
    // "released Controller".
    auto traced_line = [&](const TraceCall& line) {
      return std::find(trace.begin(), trace.end(), line) != trace.end();
    };
    // Taken from the trace and not from the table: an environment exists once its completion came
    // with success. The comparison below works both ways, so a release without an environment
    // fails as well as one left out.
    const bool environment_made =
        traced_line(call("complete", {"CreateCoreWebView2EnvironmentWithOptions", "0x00000000"}));
    EXPECT_EQ(traced_line(call("released", {"Environment"})), environment_made) << label;
    EXPECT_EQ(traced_line(call("released", {"Controller"})), c.controller_made) << label;
    const size_t calls = trace.size();
    // A resize and the start of a move are what make a living web view trace put_Bounds and
    // MoveFocus. After a failed creation neither may add a line, so the main window must no longer
    // be followed.
    SetWindowPos(run.window.handle(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    SendMessageW(run.window.handle(), WM_ENTERSIZEMOVE, 0, 0);
    dispatch_for(50);
    // Compares the full number of lines, so a late call of any name is noticed.
    EXPECT_EQ(run.trace().size(), calls) << label << ": " << to_text(run.trace());
  };
  for (const Case& c : cases) {
    check_row(c);
  }
}

// The focus is the one step the creation does not depend on: the runtime
// refuses it while main_window cannot take it (minimized, disabled), and the
// page stays all the same; the next activation moves the focus in.
TEST(WebViewCreation, ARefusedFocusKeepsThePageAndTheNextActivationMovesItIn) {
  struct Case {
    const char* name;
    std::wstring fail;
    int show;
    bool enabled;
  };
  const Case cases[] = {
      {"refused with E_FAIL", L"MoveFocus=0x80004005", SW_SHOWNORMAL, true},
      {"main_window minimized", L"", SW_SHOWMINNOACTIVE, true},
      {"main_window disabled", L"", SW_SHOWNORMAL, false},
  };
  const TempDir temp;
  const auto check_row = [&](const Case& c) {
    // Builds a trace name for each row from its values: fail-1.txt, rule-7.txt and
    // rule-1-disabled.txt. HostRun is not used because the window has to be minimized or disabled
    // before the creation starts.
    const std::wstring trace_file = temp / (std::wstring(c.fail.empty() ? L"rule-" : L"fail-") +
                                            std::to_wstring(c.show) + (c.enabled ? L"" : L"-disabled") + L".txt");
    StandInSwitches switches;
    switches.trace_file = trace_file;
    switches.fail = c.fail;
    const ScopedStandInSwitches scoped(switches);
    TestWindow window;
    ShowWindow(window.handle(), c.show);
    EnableWindow(window.handle(), c.enabled);
    const WebViewResult result = create_web_view(window.handle(), LOCAL_URL);
    // The streamed part is evaluated only when the assertion fails. That matters here, since
    // std::get<WebViewError> throws when the result holds a WebView.
    ASSERT_TRUE(std::holds_alternative<WebView>(result)) << c.name << ": " << describe(std::get<WebViewError>(result));
    EXPECT_NE(find_standin_page(window.handle()), nullptr) << c.name << ": the page stays";
    const std::vector<TraceCall> trace = read_trace(trace_file);
    EXPECT_TRUE(has_call(trace, "put_Bounds")) << c.name << ": the creation fits the web view after the focus";
    // The first row's switch stays set until the row ends, so it cannot show a later focus being
    // taken.
    if (!c.fail.empty()) {
      return;
    }
    // Exactly one refusal, with E_INVALIDARG, shows that the window's state really stopped the
    // focus; otherwise the row would test an ordinary creation.
    EXPECT_EQ(calls_named(trace, {"refused"}), std::vector<TraceCall>{call("refused", {"MoveFocus", "0x80070057"})})
        << c.name;
    // The window is made able to take the focus before the moves are counted, because restoring it
    // can move the focus by itself.
    EnableWindow(window.handle(), TRUE);
    ShowWindow(window.handle(), SW_RESTORE);
    const size_t moves = calls_named(read_trace(trace_file), {"MoveFocus"}).size();
    // Sent directly, so the row does not depend on getting the foreground from Windows.
    SendMessageW(window.handle(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(calls_named(read_trace(trace_file), {"MoveFocus"}).size(), moves + 1) << c.name << ": activated again";
    // Still the one refusal from the creation: the new MoveFocus went through.
    EXPECT_EQ(calls_named(read_trace(trace_file), {"refused"}).size(), 1u) << c.name << ": and taken";
  };
  for (const Case& c : cases) {
    check_row(c);
  }
}

// A close request that comes in the same pass of the message wait as a
// completion ends the creation there, whether the completion came or not; a
// completion that failed for its own reason is still the creation's error.
TEST(WebViewCreation, ACloseThatComesWithACompletionStopsTheCreationThereUnlessTheStepFailed) {
  struct Case {
    const char* name;
    // The call whose completion the close request arrives with.
    std::wstring close_with;
    std::wstring fail;
    std::optional<HRESULT> error;  // none: the creation is given up without an error
    std::string_view next_call;    // the call the creation does not reach
  };
  const Case cases[] = {
      {"with the environment", L"CreateCoreWebView2EnvironmentWithOptions", L"", std::nullopt,
       "CreateCoreWebView2ControllerWithOptions"},
      {"with the controller", L"CreateCoreWebView2ControllerWithOptions", L"", std::nullopt, "get_CoreWebView2"},
      {"with the script", L"AddScriptToExecuteOnDocumentCreated", L"", std::nullopt, "Navigate"},
      {"with a controller that failed", L"CreateCoreWebView2ControllerWithOptions",
       L"CreateCoreWebView2ControllerWithOptions:completion=0x80004005", E_FAIL, "get_CoreWebView2"},
      {"with a script that failed", L"AddScriptToExecuteOnDocumentCreated",
       L"AddScriptToExecuteOnDocumentCreated:completion=0x80070005", E_ACCESSDENIED, "Navigate"},
  };
  const TempDir temp;
  const auto check_row = [&](const Case& c) {
    // Puts the row's name on each failure in this scope, so the checks below need not add it.
    SCOPED_TRACE(c.name);
    StandInSwitches switches;
    switches.close_with_completion = c.close_with;
    switches.fail = c.fail;
    HostRun run(temp, switches, LOCAL_URL, Shown::No);
    // The wait must pass the request on to the main window, once, and neither swallow nor repeat
    // it.
    EXPECT_EQ(run.window.close_requests, 1);
    EXPECT_FALSE(has_call(run.trace(), c.next_call)) << "the creation stopped where the close found it";
    // A close is not reported as a failure; the creation simply ends without an error.
    if (!c.error) {
      EXPECT_FALSE(run.error()) << run.failure();
      return;
    }
    ASSERT_TRUE(run.error()) << "a step that failed is reported after a close too";
    // In the rows with an error, the step that the close comes with is also the one that fails, so
    // its name serves as the expected call.
    EXPECT_EQ(run.error()->call, utf8_from_wide(c.close_with));
    EXPECT_EQ(run.error()->result, *c.error);
    EXPECT_EQ(run.error()->failure, WebViewFailure::Completed);
  };
  for (const Case& c : cases) {
    check_row(c);
  }
}

TEST(WebViewFailure, AnInvalidStartUrlIsRefusedByNavigate) {
  const TempDir temp;
  // The host passes the text on without judging it, and the refusal comes back as Navigate's own
  // error. HostRun sees that error and does not wait for a page load.
  HostRun run(temp, {}, L"not a url", Shown::No);
  ASSERT_TRUE(run.error());
  EXPECT_EQ(run.error()->call, "Navigate");
  EXPECT_EQ(run.error()->result, E_INVALIDARG);
}

TEST(WebViewWait, TheMainWindowKeepsHandlingMessagesWhileCompletionsAreAwaited) {
  // Long enough for the other thread's message to arrive before the first completion. Three delays
  // make 2100 ms, and the last check asks for 2000, which leaves 100 ms for the coarse tick count.
  constexpr unsigned DELAY_MS = 700;
  const TempDir temp;
  const std::wstring trace_file = temp / L"trace.txt";
  StandInSwitches switches;
  switches.trace_file = trace_file;
  switches.delay_ms = DELAY_MS;
  const ScopedStandInSwitches scoped(switches);
  TestWindow window;
  bool pinged = false;
  // Starts as true so that the check at the end also fails if the ping never came.
  bool environment_completed_before_ping = true;
  // Runs on this thread while create_web_view waits, since a sent message is handled by the thread
  // that owns the window. The two flags are therefore not shared with the sender and need no lock.
  window.on_ping = [&] {
    pinged = true;
    environment_completed_before_ping = has_call(read_trace(trace_file), "complete");
  };
  // Another thread sends to the window once the creation waits.
  std::thread sender([&] {
    // Waits up to 500 times 10 ms, about 5 seconds, for the creation to reach its first call, then
    // sends in either case, so the thread cannot loop forever.
    for (int i = 0; i < 500 && !has_call(read_trace(trace_file), "CreateCoreWebView2EnvironmentWithOptions"); ++i) {
      Sleep(10);
    }
    DWORD_PTR answer = 0;
    // Blocks until the window answers, for at most 20 seconds. This thread dispatches nothing
    // while it joins the sender, so a ping the creation never handled ends at that limit instead
    // of hanging the test.
    SendMessageTimeoutW(window.handle(), TEST_WINDOW_PING, 0, 0, SMTO_NORMAL, 20000, &answer);
  });
  const ULONGLONG started = GetTickCount64();
  const WebViewResult result = create_web_view(window.handle(), LOCAL_URL);
  const ULONGLONG elapsed = GetTickCount64() - started;
  // Joined before the first ASSERT, which can return early: destroying a thread that is still
  // joinable ends the program.
  sender.join();
  ASSERT_TRUE(std::holds_alternative<WebView>(result)) << describe(std::get<WebViewError>(result));
  EXPECT_TRUE(pinged);
  EXPECT_FALSE(environment_completed_before_ping) << "the message was handled during the wait";
  // Three completions, each held back by the delay.
  EXPECT_GE(elapsed, 3 * DELAY_MS - 100);
}
