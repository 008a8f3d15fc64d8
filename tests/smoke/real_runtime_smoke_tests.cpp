// The launcher against a real WebView2 runtime: an installed (Evergreen)
// runtime, found by the vendor's loader because the installation has no
// private "webview2" folder. They run wherever such a runtime is installed
// (the hosted Windows runners) and skip elsewhere, each with one line.
// What these tests expect of the real runtime is listed in docs/hosted-run.md:
// no run here can confirm it.
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>

#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/launcher/online_service.h"
#include "support/launcher/rove_record.h"
#include "support/launcher/smoke_page.h"
#include "support/system/files.h"
#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"
#include "support/windows/window_driver.h"

namespace {

// A real runtime starts its browser processes first: far slower than the
// stand-in.
constexpr DWORD REAL_RUNTIME_WAIT_MS = 120000;

class RealRuntime : public ::testing::Test {
 protected:
  void SetUp() override {
    if (vendor_webview2_loader().empty()) {
      GTEST_SKIP() << "no vendor's WebView2Loader.dll in this build: the smoke tests need the WebView2 SDK";
    }
    if (!installed_webview2_runtime()) {
      GTEST_SKIP() << "no WebView2 runtime is installed here: the smoke tests run where one is (the hosted "
                      "Windows runners)";
    }
  }

  // An installation without a private runtime, so that the vendor's loader
  // takes the installed one.
  static InstallationOptions with_installed_runtime() {
    InstallationOptions options;
    options.private_runtime = std::nullopt;
    return options;
  }
};

// Whether the server's request log holds a request line for `path`, waiting
// for it up to `milliseconds`.
bool server_received(const Installation& installation, std::string_view path, DWORD milliseconds) {
  const std::string wanted = "GET " + std::string(path) + " ";
  const DWORD start = GetTickCount();
  do {
    const std::optional<std::string> log =
        read_file(installation.state_dir() + L"\\" + std::wstring(ROVE_REQUESTS_NAME));
    if (log && log->find(wanted) != std::string::npos) {
      return true;
    }
    Sleep(100);
  } while (GetTickCount() - start < milliseconds);
  return false;
}

// Whether the web view's host window inside `window` is gone, waiting for it.
bool host_window_gone(HWND window, DWORD milliseconds) {
  const DWORD start = GetTickCount();
  do {
    if (FindWindowExW(window, nullptr, WEB_VIEW_HOST_CLASS_NAME, nullptr) == nullptr) {
      return true;
    }
    Sleep(100);
  } while (GetTickCount() - start < milliseconds);
  return false;
}

}  // namespace

// The real runtime loads the page and its script from the server this
// launcher started; the script's window.close() takes the web view away and
// leaves the main window; closing that ends the launcher and the server.
TEST_F(RealRuntime, ShowsTheLocalPageWhoseScriptClosesItAndTheWindowEndsTheLauncher) {
  const auto with_smoke_page = [](const Installation& installation) {
    EXPECT_TRUE(write_file(installation.assets_dir() + L"\\" + std::wstring(SMOKE_PAGE_FILE), SMOKE_PAGE));
    EXPECT_TRUE(write_file(installation.assets_dir() + L"\\" + std::wstring(SMOKE_SCRIPT_FILE), SMOKE_SCRIPT));
    return installation.launcher_options();
  };
  LocalStart start(with_installed_runtime(), {}, with_smoke_page);
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;
  const Installation& installation = start.installation;
  const HWND window = find_top_level_window(run.launcher->id(), LAUNCHER_TITLE, REAL_RUNTIME_WAIT_MS);
  ASSERT_NE(window, nullptr);

  EXPECT_TRUE(server_received(installation, SMOKE_PAGE_PATH, REAL_RUNTIME_WAIT_MS)) << "the page was not requested";
  EXPECT_TRUE(server_received(installation, SMOKE_SCRIPT_PATH, REAL_RUNTIME_WAIT_MS)) << "its script was not requested";
  EXPECT_TRUE(host_window_gone(window, REAL_RUNTIME_WAIT_MS)) << "the page did not close itself";
  EXPECT_TRUE(IsWindowVisible(window)) << "the main window stays after the page closed itself";
  EXPECT_FALSE(run.launcher->wait_for_exit(0));

  ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_TRUE(end.server_gone);
}

// The launcher leaves the user data folder to the runtime, whose default is
// "<program path>.WebView2". A file of that name beside the installed
// launcher is where the folder must go: the creation fails, and the launcher
// ends with its one-line error report and status 1. (No WEBVIEW2_*
// variable: an elevated host, as on the hosted runners, has them ignored.)
TEST_F(RealRuntime, AWebViewThatCannotBeCreatedEndsItWithTheErrorReport) {
  const auto with_unreachable_user_data = [](const Installation& installation) {
    EXPECT_TRUE(write_file(installation.launcher() + L".WebView2", "not a folder"));
    return installation.launcher_options();
  };
  LocalStart start(with_installed_runtime(), {}, with_unreachable_user_data);
  ASSERT_EQ(start.failure(), "");
  LocalLauncher& run = *start.run;

  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 1u);
  EXPECT_TRUE(end.server_gone);
  // The runtime's own processes share the stream: the report is its last line.
  const std::regex report(
      "(^|\n)Error: WebView2Error\\((WindowsError|CompletionError|NullResult) \\{ call: \"[A-Za-z0-9]+\", "
      "hresult: 0x[0-9A-F]{8}, message: \"[^\"\\n]*\" \\}\\)\n$");
  EXPECT_TRUE(std::regex_search(end.error_text, report)) << end.error_text;
}
