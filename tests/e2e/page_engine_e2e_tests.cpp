// The launcher's pages in a real browser engine: the stand-in runtime with
// its page engine (headless Chromium) loads the page from the server the
// launcher started, with its scripts, runs the launcher's injected script
// before them, carries what they post to the host and lets Chromium decide
// whether window.close() closes the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/launcher/online_service.h"
#include "support/launcher/rove_record.h"
#include "support/launcher/smoke_page.h"
#include "support/system/files.h"
#include "support/system/test_constants.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/window_driver.h"

namespace {

// Chromium starts within a few seconds, on a busy machine in more.
constexpr DWORD ENGINE_WAIT_MS = 30000;
// How long a page that could close itself would take at most to be gone.
constexpr DWORD CLOSE_GRACE_MS = 2000;

using Assets = std::map<std::wstring, std::string_view>;

// The launcher started with the engine behind the stand-in runtime and
// `assets` in its server's assets folder.
class EngineStart {
 public:
  explicit EngineStart(const Assets& assets)
      : start_({}, engine_switches(), [&assets](const Installation& installation) {
          for (const auto& [name, contents] : assets) {
            EXPECT_TRUE(write_file(installation.assets_dir() + L"\\" + name, contents));
          }
          return installation.launcher_options();
        }) {}

  [[nodiscard]] std::string failure() const { return start_.failure(); }
  LocalLauncher& run() { return *start_.run; }
  [[nodiscard]] HWND window() { return find_top_level_window(run().launcher->id(), LAUNCHER_TITLE, START_WAIT_MS); }

  // The messages the page posted, as the runtime traced them (JSON text).
  [[nodiscard]] std::vector<std::string> posted() {
    std::vector<std::string> messages;
    for (const TraceCall& line : calls_named(run().trace(), {"page"})) {
      if (line.arguments.size() == 2 && line.arguments[0] == "postMessage") {
        messages.push_back(line.arguments[1]);
      }
    }
    return messages;
  }
  // Waits until the page has posted `json` and the host's handler read it.
  bool wait_for_message(std::wstring_view json) {
    return wait_until(
        [&] {
          const auto messages = posted();
          return std::find(messages.begin(), messages.end(), traced(json)) != messages.end() &&
                 has_call(run().trace(), "args.TryGetWebMessageAsString");
        },
        ENGINE_WAIT_MS);
  }
  [[nodiscard]] bool server_received(std::string_view path) const {
    const std::optional<std::string> log =
        read_file(start_.installation.state_dir() + L"\\" + std::wstring(ROVE_REQUESTS_NAME));
    return log && log->find("GET " + std::string(path) + " ") != std::string::npos;
  }

 private:
  static StandInSwitches engine_switches() {
    StandInSwitches switches;
    switches.page_engine = true;
    return switches;
  }

  LocalStart start_;
};

// Whether the runtime raised WindowCloseRequested.
bool close_requested(const std::vector<TraceCall>& trace) {
  const auto events = calls_named(trace, {"event"});
  return std::find(events.begin(), events.end(), TraceCall{"event", {"WindowCloseRequested"}}) != events.end();
}

HWND host_window(HWND window) { return FindWindowExW(window, nullptr, WEB_VIEW_HOST_CLASS_NAME, nullptr); }

// The colour the screen shows in the middle of `window`.
COLORREF shown_colour(HWND window) {
  RECT area{};
  if (window == nullptr || !GetWindowRect(window, &area)) {
    return CLR_INVALID;
  }
  const HDC screen = GetDC(nullptr);
  const COLORREF colour = GetPixel(screen, (area.left + area.right) / 2, (area.top + area.bottom) / 2);
  ReleaseDC(nullptr, screen);
  return colour;
}

class PageEngine : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef LUMATROVE_PAGE_ENGINE
    GTEST_SKIP() << "this build has no page engine (Node.js and Chromium on the Linux side, under Wine)";
#endif
    if (vendor_webview2_loader().empty()) {
      GTEST_SKIP() << "no vendor's WebView2Loader.dll in this build: the launcher-level tests need the WebView2 SDK";
    }
  }
};

}  // namespace

// The launcher's script gives the page a window.ipc before the page's own
// script runs, and the page can neither replace, redefine nor delete it.
TEST_F(PageEngine, WindowIpcIsFixedBeforeThePagesScriptRuns) {
  constexpr std::string_view IPC_PAGE = "<!doctype html><title>ipc</title><script src=\"/lum/ipc.js\"></script>\n";
  constexpr std::string_view IPC_SCRIPT =
      "const before = window.ipc;\n"
      "try { window.ipc = { postMessage() {} }; } catch (error) {}\n"
      "try { Object.defineProperty(window, 'ipc', { value: null }); } catch (error) {}\n"
      "try { delete window.ipc; } catch (error) {}\n"
      "window.chrome.webview.postMessage('ipc ' + typeof before + ' ' + (window.ipc === before) + ' ' +\n"
      "                                  Object.isFrozen(window.ipc));\n";
  EngineStart start({{L"index.html", IPC_PAGE}, {L"ipc.js", IPC_SCRIPT}});
  ASSERT_EQ(start.failure(), "");
  const HWND window = start.window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(start.wait_for_message(L"\"ipc object true true\"")) << to_text(start.run().trace());
  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  EXPECT_EQ(start.run().end().status, 0u);
}

// The smoke tests' page: the engine requests the page and its script from
// the launcher's server, the script's window.ipc.postMessage("ready")
// reaches the host, and its window.close() on the first page takes the host
// window away and leaves the main window; closing that ends the launcher
// with 0 and its server (ended by the close handler) with 1.
TEST_F(PageEngine, TheSmokePageLoadsPostsReadyAndClosesItselfAndTheWindowEndsTheLauncher) {
  EngineStart start({{std::wstring(SMOKE_PAGE_FILE), SMOKE_PAGE}, {std::wstring(SMOKE_SCRIPT_FILE), SMOKE_SCRIPT}});
  ASSERT_EQ(start.failure(), "");
  const HWND window = start.window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(start.wait_for_message(L"\"ready\"")) << to_text(start.run().trace());
  EXPECT_TRUE(wait_until([&] { return host_window(window) == nullptr; }, ENGINE_WAIT_MS))
      << "the page did not close itself\n"
      << to_text(start.run().trace());
  EXPECT_TRUE(close_requested(start.run().trace()));
  EXPECT_TRUE(start.server_received(SMOKE_PAGE_PATH));
  EXPECT_TRUE(start.server_received(SMOKE_SCRIPT_PATH));
  EXPECT_TRUE(IsWindowVisible(window)) << "the main window stays after the page closed itself";
  EXPECT_FALSE(start.run().launcher->wait_for_exit(0));

  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  const LauncherEnd end = start.run().end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_gone, true);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
}

// Once the page has navigated to a second one, it has two history entries,
// and Chromium refuses its window.close(): the host window stays.
TEST_F(PageEngine, AfterASecondPageWindowCloseChangesNothing) {
  constexpr std::string_view FIRST_PAGE =
      "<!doctype html><title>first</title>\n"
      "<script>addEventListener('load', () => setTimeout(() => { location.href = '/lum/second.html'; }, 0));"
      "</script>\n";
  constexpr std::string_view SECOND_PAGE =
      "<!doctype html><title>second</title><body style=\"background: rgb(0, 128, 255)\">"
      "<script src=\"/lum/closer.js\"></script>\n";
  constexpr std::string_view CLOSER_SCRIPT = "window.close();\nwindow.ipc.postMessage('asked ' + history.length);\n";
  EngineStart start({{L"index.html", FIRST_PAGE}, {L"second.html", SECOND_PAGE}, {L"closer.js", CLOSER_SCRIPT}});
  ASSERT_EQ(start.failure(), "");
  const HWND window = start.window();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(start.wait_for_message(L"\"asked 2\"")) << to_text(start.run().trace());
  Sleep(CLOSE_GRACE_MS);
  EXPECT_NE(host_window(window), nullptr) << to_text(start.run().trace());
  EXPECT_FALSE(close_requested(start.run().trace())) << to_text(start.run().trace());
  EXPECT_TRUE(start.server_received("/lum/closer.js"));
  // The host window shows the page as the engine rendered it.
  EXPECT_TRUE(wait_until([&] { return shown_colour(host_window(window)) == RGB(0, 128, 255); }, ENGINE_WAIT_MS))
      << std::hex << shown_colour(host_window(window)) << "\n"
      << to_text(start.run().trace());

  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  EXPECT_EQ(start.run().end().status, 0u);
}
