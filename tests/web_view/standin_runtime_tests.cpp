// The stand-in runtime behaves as the host must expect of the real one.
#include <gtest/gtest.h>

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/unique_handle.h"
#include "standins/webview2/socket_library.h"
#include "support/launcher/http_text.h"
#include "support/launcher/loopback.h"
#include "support/seam/import_patch.h"
#include "support/system/files.h"
#include "support/system/temp_dir.h"
#include "support/web_view/standin_webview2.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/test_window.h"
#include "window/web_view/web_view_handlers.h"

namespace {

// The most a request of the stand-in runtime may hold.
constexpr size_t REQUEST_LIMIT = 16 * 1024;

// An environment, a controller in a window and its web view, as a host gets
// them.
struct RuntimeObjects {
  // Both completions exist before any call is made, so `arrived` and `object` can be read at every
  // stage, even after a failed call. `web_view` stays empty until the last step of
  // create_runtime_objects fills it.
  UniqueComPtr<EnvironmentCompletion> environment{new EnvironmentCompletion};
  UniqueComPtr<ControllerCompletion> controller{new ControllerCompletion};
  UniqueComPtr<ICoreWebView2> web_view;
};

// Creates them in `parent` on the calling thread, dispatching its messages
// until each completion has arrived; whether all three came.
bool create_runtime_objects(HWND parent, RuntimeObjects& objects) {
  // The && chain fixes the order and stops at the first failure, as each step needs the object of
  // the one before. `object` is tested apart from `arrived` because a completion can arrive
  // without one. Each wait ends after 10 seconds, so a runtime that never answers gives false
  // instead of a hang.
  return CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", nullptr, objects.environment.get()) == S_OK &&
         dispatch_until([&] { return objects.environment->arrived; }, 10000) && objects.environment->object &&
         objects.environment->object->CreateCoreWebView2Controller(parent, objects.controller.get()) == S_OK &&
         dispatch_until([&] { return objects.controller->arrived; }, 10000) && objects.controller->object &&
         objects.controller->object->get_CoreWebView2(objects.web_view.put()) == S_OK && objects.web_view;
}

// The objects made in a hidden window of the test's thread, with the
// stand-in tracing into a folder of the test's own for as long as the value
// lives. The thread must be in a single-threaded apartment.
struct TracedRuntime {
  explicit TracedRuntime(bool page_engine = false)
      : scoped(switches_tracing_into(folder, page_engine)), created(create_runtime_objects(window.handle(), objects)) {}

  // Reads the file anew at each call, so a later call also sees the lines written since the last
  // one.
  [[nodiscard]] std::vector<TraceCall> trace() const { return read_trace(folder / L"trace.txt"); }

  static StandInSwitches switches_tracing_into(const TempDir& folder, bool page_engine = false) {
    StandInSwitches switches;
    switches.trace_file = folder / L"trace.txt";
    switches.page_engine = page_engine;
    return switches;
  }

  // Destruction runs in reverse: the runtime objects go while their window still exists, then the
  // window, then the switches, and the folder with the trace goes last. Moving a member changes
  // both orders.
  const TempDir folder;
  const ScopedStandInSwitches scoped;
  const TestWindow window{Shown::No};
  RuntimeObjects objects;
  // Tests must assert this before they use `objects`, whose pointers may be empty when it is
  // false.
  const bool created;
};

}  // namespace

TEST(StandInRuntime, CompletesOnlyThroughTheCallersMessageQueue) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const UniqueComPtr<EnvironmentCompletion> completion(new EnvironmentCompletion);
  ASSERT_EQ(CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", nullptr, completion.get()), S_OK);
  EXPECT_FALSE(completion->arrived) << "not during the call";
  // Sleep dispatches no messages, so a completion that came now could only have been called from
  // another thread.
  Sleep(300);
  EXPECT_FALSE(completion->arrived) << "not from another thread";
  EXPECT_TRUE(dispatch_until([&] { return completion->arrived; }, 10000)) << "when its messages are dispatched";
  EXPECT_EQ(completion->error, S_OK);
  EXPECT_TRUE(completion->object);
}

namespace {

// PostMessageW as it fails when the target queue is full.
BOOL WINAPI full_queue(HWND, UINT, WPARAM, LPARAM) {
  SetLastError(ERROR_NOT_ENOUGH_QUOTA);
  return FALSE;
}

}  // namespace

// A completion that the caller's queue does not take is not lost in
// silence: it is traced, and the call that started it fails with the
// system's error, so that a host waiting for it does not wait forever.
TEST(StandInRuntime, ACompletionTheQueueCannotTakeFailsTheCallThatStartedIt) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const TempDir folder;
  StandInSwitches switches;
  switches.trace_file = folder / L"trace.txt";
  const ScopedStandInSwitches scoped(switches);
  const UniqueComPtr<EnvironmentCompletion> completion(new EnvironmentCompletion);
  {
    // In the stand-in's own import table: its posts fail, the test's do not.
    const ScopedImportPatch queue_full(GetModuleHandleW(L"WebView2Loader.dll"), "user32.dll", "PostMessageW",
                                       reinterpret_cast<void*>(&full_queue));
    // ERROR_NOT_ENOUGH_QUOTA is 1816, or 0x718, so the expected result is 0x80070718, the same
    // value that the trace line below must carry.
    EXPECT_EQ(CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", nullptr, completion.get()),
              HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_QUOTA));
  }
  const std::vector<TraceCall> expected = {TraceCall{"undeliverable", {"0x80070718"}}};
  EXPECT_EQ(calls_named(read_trace(folder / L"trace.txt"), {"undeliverable"}), expected);
  // The patch ended with the block above, so a completion that was only put off could be posted
  // and dispatched now.
  dispatch_for(300);
  EXPECT_FALSE(completion->arrived) << "nothing arrives later either";
}

TEST(StandInRuntime, RefusesThreadsOutsideASingleThreadedApartment) {
  struct Case {
    const char* name;
    bool initialise;
    HRESULT result;
  };
  const Case cases[] = {{"no COM", false, CO_E_NOTINITIALIZED}, {"multithreaded", true, RPC_E_CHANGED_MODE}};
  for (const Case& c : cases) {
    HRESULT result = S_OK;
    // A COM apartment belongs to a thread, so each case needs a fresh one: the test's own thread
    // may have been initialised by an earlier test.
    std::thread caller([&] {
      if (c.initialise) {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      }
      const UniqueComPtr<EnvironmentCompletion> completion(new EnvironmentCompletion);
      result = CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", nullptr, completion.get());
      if (c.initialise) {
        CoUninitialize();
      }
    });
    // The join comes before `result` is read, so the two threads never touch it at the same time.
    caller.join();
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST(StandInRuntime, RefusesCallsFromAnyThreadButTheCreatingOne) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const TracedRuntime runtime;
  ASSERT_TRUE(runtime.created);
  const RuntimeObjects& objects = runtime.objects;
  const TestWindow& window = runtime.window;
  const UniqueComPtr<EnvironmentCompletion>& environment = objects.environment;
  const UniqueComPtr<ControllerCompletion>& controller = objects.controller;
  const UniqueComPtr<ICoreWebView2>& web_view = objects.web_view;
  UniqueComPtr<ICoreWebView2Settings> settings;
  ASSERT_EQ(web_view->get_Settings(settings.put()), S_OK);

  struct Case {
    const char* call;
    std::function<HRESULT()> make;
  };
  const Case cases[] = {
      {"CreateCoreWebView2Controller",
       [&] { return environment->object->CreateCoreWebView2Controller(window.handle(), controller.get()); }},
      {"put_Bounds",
       [&] {
         return controller->object->put_Bounds(RECT{0, 0, 10, 10});
       }},
      {"MoveFocus", [&] { return controller->object->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC); }},
      {"Close", [&] { return controller->object->Close(); }},
      {"Navigate", [&] { return web_view->Navigate(L"about:blank"); }},
      {"put_IsScriptEnabled", [&] { return settings->put_IsScriptEnabled(FALSE); }},
      {"Reload", [&] { return web_view->Reload(); }},
  };
  for (const Case& c : cases) {
    HRESULT result = S_OK;
    std::thread caller([&] {
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
      result = c.make();
      CoUninitialize();
    });
    caller.join();
    EXPECT_EQ(result, RPC_E_WRONG_THREAD) << c.call;
  }
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    expected.emplace_back(c.call);
  }
  EXPECT_EQ(wrong_thread_calls(runtime.trace()), expected);
  const HWND page = find_standin_page(window.handle());
  EXPECT_TRUE(page != nullptr) << "the refused Close left the page";
  BOOL enabled = FALSE;
  EXPECT_EQ(settings->get_IsScriptEnabled(&enabled), S_OK) << "the creating thread is still served";
  EXPECT_EQ(enabled, TRUE) << "the refused put changed nothing";
  EXPECT_EQ(web_view->Reload(), E_NOTIMPL) << "a method the stand-in leaves out, on the creating thread";
  EXPECT_EQ(controller->object->Close(), S_OK);
}

TEST(StandInRuntime, NavigationRequestsThePageAsABrowserAndReportsItThroughTheQueue) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const SocketLibraryUse sockets;
  ASSERT_EQ(sockets.error(), 0);
  const TracedRuntime runtime;
  ASSERT_TRUE(runtime.created);
  const RuntimeObjects& objects = runtime.objects;

  // A page server that answers only once the test lets it: after Navigate
  // has returned.
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  const UniqueHandle answer(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  std::string request;
  std::thread server([&] {
    const UniqueSocket connection = listener.accept_within(10000);
    if (!connection || WaitForSingleObject(answer.get(), 10000) != WAIT_OBJECT_0) {
      return;
    }
    if (receive_http(connection.get(), request, REQUEST_LIMIT, has_whole_head) != 0 || !has_whole_head(request)) {
      return;
    }
    const std::string_view reply =
        "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
        "<!doctype html><html><head><TITLE>Gone away</TITLE></head></html>";
    send(connection.get(), reply.data(), static_cast<int>(reply.size()), 0);
  });
  const std::wstring port = std::to_wstring(listener.port());
  const std::wstring url = L"http://127.0.0.1:" + port + L"/page?x=1#part";
  const auto loads = [&] { return calls_named(runtime.trace(), {"navigation"}); };
  EXPECT_EQ(objects.web_view->Navigate(url.c_str()), S_OK) << "returns while the page server still waits";
  SetEvent(answer.get());
  server.join();
  Sleep(300);
  EXPECT_TRUE(loads().empty()) << "the result waits for the caller's messages";
  ASSERT_TRUE(dispatch_until([&] { return !loads().empty(); }, 10000));

  EXPECT_EQ(loads(), (std::vector<TraceCall>{{"navigation", {traced(url), "404", "\"text/html\"", "\"Gone away\""}}}));
  EXPECT_TRUE(request.starts_with("GET /page?x=1 HTTP/1.1\r\n")) << request;
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::string(port.begin(), port.end()) + "\r\n"), std::string::npos)
      << request;
  const size_t accept = request.find("\r\nAccept: ");
  ASSERT_NE(accept, std::string::npos) << request;
  EXPECT_NE(request.substr(accept, request.find("\r\n", accept + 2) - accept).find("text/html"), std::string::npos)
      << request;

  // An https page is not fetched.
  const std::wstring secure = L"https://127.0.0.1:" + port + L"/";
  EXPECT_EQ(objects.web_view->Navigate(secure.c_str()), S_OK);
  ASSERT_TRUE(dispatch_until([&] { return loads().size() == 2; }, 10000));
  EXPECT_EQ(loads().back(), (TraceCall{"navigation", {traced(secure), "not", "fetched"}}));
  EXPECT_EQ(objects.controller->object->Close(), S_OK);
}

// The runtime refuses the focus while the controller's top-level window
// cannot take it, and gives it again once it can.
TEST(StandInRuntime, RefusesTheFocusWhileTheTopLevelWindowIsMinimizedOrDisabled) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const TracedRuntime runtime;
  ASSERT_TRUE(runtime.created);
  ICoreWebView2Controller* const controller = runtime.objects.controller->object.get();
  const HWND window = runtime.window.handle();
  struct Case {
    const char* state;
    std::function<void()> enter;
    std::function<void()> leave;
  };
  const Case cases[] = {
      {"minimized", [&] { ShowWindow(window, SW_SHOWMINNOACTIVE); },
       [&] {
         ShowWindow(window, SW_HIDE);
         ShowWindow(window, SW_RESTORE);
       }},
      {"disabled", [&] { EnableWindow(window, FALSE); }, [&] { EnableWindow(window, TRUE); }},
  };
  for (const Case& c : cases) {
    c.enter();
    EXPECT_EQ(controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), E_INVALIDARG) << c.state;
    c.leave();
    EXPECT_EQ(controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), S_OK) << c.state << " no longer";
  }
  const std::vector<TraceCall> refusals(2, TraceCall{"refused", {"MoveFocus", "0x80070057"}});
  EXPECT_EQ(calls_named(runtime.trace(), {"refused"}), refusals);
}

// Once its parent window is destroyed the controller is closed: each method
// fails with ERROR_INVALID_STATE, and the web view's handlers are released.
TEST(StandInRuntime, ClosesTheControllerWhenItsParentWindowIsDestroyed) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const TempDir folder;
  const ScopedStandInSwitches scoped(TracedRuntime::switches_tracing_into(folder));
  const TestWindow window(Shown::No);
  const HWND parent = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, window.handle(),
                                      nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(parent, nullptr);
  RuntimeObjects objects;
  ASSERT_TRUE(create_runtime_objects(parent, objects));
  ICoreWebView2Controller* const controller = objects.controller->object.get();
  EventRegistrationToken token{};
  ASSERT_EQ(objects.web_view->add_WebMessageReceived(
                make_web_message_handler([](std::wstring_view, std::wstring_view) {}).get(), &token),
            S_OK);
  ASSERT_EQ(controller->put_Bounds(RECT{0, 0, 100, 100}), S_OK) << "open while the parent exists";

  ASSERT_TRUE(DestroyWindow(parent));
  constexpr HRESULT CLOSED = HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  EXPECT_EQ(controller->put_Bounds(RECT{0, 0, 50, 50}), CLOSED);
  EXPECT_EQ(controller->put_IsVisible(TRUE), CLOSED);
  EXPECT_EQ(controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC), CLOSED);
  EXPECT_EQ(controller->NotifyParentWindowPositionChanged(), CLOSED);
  UniqueComPtr<ICoreWebView2> web_view;
  EXPECT_EQ(controller->get_CoreWebView2(web_view.put()), CLOSED);
  EXPECT_EQ(controller->add_GotFocus(nullptr, &token), CLOSED) << "also a method the stand-in leaves out";
  const std::vector<TraceCall> trace = read_trace(folder / L"trace.txt");
  EXPECT_EQ(calls_named(trace, {"closed"}).size(), 6u) << to_text(trace);
  const std::vector<TraceCall> released = {TraceCall{"released", {"handlers", "1"}}};
  EXPECT_EQ(calls_named(trace, {"released"}), released) << "the handler goes with the parent window";
  EXPECT_EQ(calls_named(trace, {"put_Bounds"}).size(), 1u) << "nothing reaches a closed controller";
}

namespace {

// An environment's creation, dispatched until it completes: the creation's
// own result, else the completion's.
HRESULT created_environment(const wchar_t* user_data_folder) {
  const UniqueComPtr<EnvironmentCompletion> completion(new EnvironmentCompletion);
  const HRESULT started =
      CreateCoreWebView2EnvironmentWithOptions(nullptr, user_data_folder, nullptr, completion.get());
  if (FAILED(started)) {
    return started;
  }
  return dispatch_until([&] { return completion->arrived; }, 10000) ? completion->error : E_PENDING;
}

std::wstring this_program() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::wstring(path, length);
}

}  // namespace

// The runtime keeps its profile in the user data folder, which it makes: an
// empty one means "<host program>.WebView2", WEBVIEW2_USER_DATA_FOLDER
// replaces the argument, and a folder that cannot be made fails the
// creation with the system's error.
TEST(StandInRuntime, MakesTheUserDataFolderOrFailsTheEnvironmentsCreation) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const TempDir folder;
  const std::wstring in_the_way = folder / L"a file";
  ASSERT_TRUE(write_file(in_the_way, "not a folder"));
  struct Case {
    const char* name;
    std::wstring argument;
    std::optional<std::wstring> variable;
    std::wstring made;
    HRESULT result;
  };
  const Case cases[] = {
      {"empty: beside the host program", L"", std::nullopt, this_program() + L".WebView2", S_OK},
      {"the argument, with its parents", folder / L"given\\profile", std::nullopt, folder / L"given\\profile", S_OK},
      {"the variable over the argument", folder / L"ignored", folder / L"from variable", folder / L"from variable",
       S_OK},
      {"a file in the way", in_the_way, std::nullopt, L"", HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)},
      {"below a file", L"", in_the_way + L"\\profile", L"", HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)},
  };
  for (const Case& c : cases) {
    // Each row starts without the folder it expects, and removes it again:
    // other tests of this program leave the default one behind.
    if (!c.made.empty()) {
      remove_tree(c.made);
      ASSERT_EQ(GetFileAttributesW(c.made.c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
    }
    StandInSwitches switches = TracedRuntime::switches_tracing_into(folder);
    switches.user_data_folder = c.variable;
    const ScopedStandInSwitches scoped(switches);
    EXPECT_EQ(created_environment(c.argument.c_str()), c.result) << c.name;
    if (!c.made.empty()) {
      EXPECT_NE(GetFileAttributesW(c.made.c_str()), INVALID_FILE_ATTRIBUTES) << c.name;
      EXPECT_NE(GetFileAttributesW(c.made.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u) << c.name;
      remove_tree(c.made);
    }
  }
  EXPECT_EQ(GetFileAttributesW((folder / L"ignored").c_str()), INVALID_FILE_ATTRIBUTES) << "the argument was replaced";
}

// The controller's completion alone can come seconds late, or never.
TEST(StandInRuntime, TheControllersCompletionComesLateOrNever) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  constexpr unsigned LATE_MS = 1500;
  struct Case {
    const char* name;
    unsigned delay_ms;
    bool never;
  };
  const Case cases[] = {{"late", LATE_MS, false}, {"never", 0, true}};
  for (const Case& c : cases) {
    const TempDir folder;
    StandInSwitches switches = TracedRuntime::switches_tracing_into(folder);
    switches.controller_delay_ms = c.delay_ms;
    switches.controller_never_completes = c.never;
    const ScopedStandInSwitches scoped(switches);
    const TestWindow window(Shown::No);
    const UniqueComPtr<EnvironmentCompletion> environment(new EnvironmentCompletion);
    ASSERT_EQ(CreateCoreWebView2EnvironmentWithOptions(nullptr, L"", nullptr, environment.get()), S_OK);
    const ULONGLONG environment_started = GetTickCount64();
    ASSERT_TRUE(dispatch_until([&] { return environment->arrived; }, 10000));
    EXPECT_LT(GetTickCount64() - environment_started, LATE_MS) << c.name << ": the environment is not held back";
    const UniqueComPtr<ControllerCompletion> controller(new ControllerCompletion);
    ASSERT_EQ(environment->object->CreateCoreWebView2Controller(window.handle(), controller.get()), S_OK);
    const ULONGLONG started = GetTickCount64();
    const bool arrived = dispatch_until([&] { return controller->arrived; }, 3 * LATE_MS);
    EXPECT_EQ(arrived, !c.never) << c.name;
    if (arrived) {
      EXPECT_GE(GetTickCount64() - started, LATE_MS - 50) << c.name;
      EXPECT_TRUE(controller->object) << c.name;
    }
  }
}

// The settings the page engine can honour reach it: the page's script sees
// the user agent the host put, and with scripts off it does not run while
// the page still loads.
TEST(StandInRuntime, ThePageEngineHonoursTheUserAgentAndScriptsOff) {
#ifndef LUMATROVE_PAGE_ENGINE
  GTEST_SKIP() << "this build has no page engine (Node.js and Chromium on the Linux side, under Wine)";
#endif
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const SocketLibraryUse sockets;
  ASSERT_EQ(sockets.error(), 0);
  // Every request gets the page, until the test ends: the thread is asked
  // to stop and joined when the test leaves, by a failed assertion too.
  const LoopbackListener listener;
  ASSERT_TRUE(listener.listening());
  const std::jthread server([&](const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      const UniqueSocket connection = listener.accept_within(100);
      char buffer[4096];
      if (!connection || recv(connection.get(), buffer, sizeof buffer, 0) <= 0) {
        continue;
      }
      const std::string_view reply =
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
          "<!doctype html><title>settings</title><script>window.chrome.webview.postMessage(navigator.userAgent);"
          "</script>";
      send(connection.get(), reply.data(), static_cast<int>(reply.size()), 0);
    }
  });
  const std::wstring url = L"http://127.0.0.1:" + std::to_wstring(listener.port()) + L"/page";
  constexpr wchar_t USER_AGENT[] = L"LUMATROVE settings check";
  struct Case {
    const char* name;
    std::function<HRESULT(ICoreWebView2Settings*)> put;
    std::vector<TraceCall> page_calls;
  };
  const Case cases[] = {
      {"user agent",
       [&](ICoreWebView2Settings* settings) {
         UniqueComPtr<ICoreWebView2Settings2> later;
         const HRESULT result = query_interface(settings, later);
         return FAILED(result) ? result : later->put_UserAgent(USER_AGENT);
       },
       {{"page", {"postMessage", traced(L"\"" + std::wstring(USER_AGENT) + L"\"")}}}},
      {"scripts off", [](ICoreWebView2Settings* settings) { return settings->put_IsScriptEnabled(FALSE); }, {}},
  };
  for (const Case& c : cases) {
    const TracedRuntime runtime(true);
    ASSERT_TRUE(runtime.created) << c.name;
    UniqueComPtr<ICoreWebView2Settings> settings;
    ASSERT_EQ(runtime.objects.web_view->get_Settings(settings.put()), S_OK) << c.name;
    ASSERT_EQ(c.put(settings.get()), S_OK) << c.name;
    ASSERT_EQ(runtime.objects.web_view->Navigate(url.c_str()), S_OK) << c.name;
    const TraceCall loaded{"navigation", {traced(url), "loaded", "\"settings\""}};
    EXPECT_TRUE(
        dispatch_until([&] { return calls_named(runtime.trace(), {"navigation"}) == std::vector{loaded}; }, 30000))
        << c.name << "\n"
        << to_text(runtime.trace());
    // The page's message, when its script runs, comes before the load.
    dispatch_for(200);
    EXPECT_EQ(to_text(calls_named(runtime.trace(), {"page"})), to_text(c.page_calls)) << c.name;
    EXPECT_EQ(runtime.objects.controller->object->Close(), S_OK) << c.name;
  }
}
