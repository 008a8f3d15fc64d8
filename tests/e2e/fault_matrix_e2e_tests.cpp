// The fault matrix: every way the launcher's life can end, and the bad
// installations and environments it may be started in, each seen from
// outside: its status and standard error, the server it started, the window
// the user gets, and the data that was there before.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>

#include "base/file_system.h"
#include "base/path.h"
#include "base/text.h"
#include "standins/rove/switches.h"
#include "support/benchmarks/precise_time.h"
#include "support/launcher/http.h"
#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/launcher/local_start.h"
#include "support/launcher/loopback.h"
#include "support/launcher/online_service.h"
#include "support/launcher/refusal.h"
#include "support/system/files.h"
#include "support/system/skipped_rows.h"
#include "support/system/system_conditions.h"
#include "support/system/test_constants.h"
#include "support/windows/window_closings.h"
#include "support/windows/window_driver.h"

namespace {

constexpr DWORD STATUS_GIVEN_FROM_OUTSIDE = 0x2A;

// When a process ended, in the system's time; none while it runs.
std::optional<ULONGLONG> exit_time(HANDLE process) {
  FILETIME created{};
  FILETIME exited{};
  FILETIME kernel{};
  FILETIME user{};
  if (WaitForSingleObject(process, 0) != WAIT_OBJECT_0 ||
      !GetProcessTimes(process, &created, &exited, &kernel, &user)) {
    return std::nullopt;
  }
  return file_time_units(exited);
}
constexpr DWORD STATUS_ACCESS_VIOLATION_CODE = 0xC0000005;
constexpr HRESULT NO_RUNTIME = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// What a row does to the running launcher once its window shows (or, for a
// launcher that ends by itself, nothing).
using Act = std::function<bool(HWND window, const LocalLauncher& run)>;

bool terminate_from_outside(HWND, const LocalLauncher& run) {
  return TerminateProcess(run.launcher->handle(), STATUS_GIVEN_FROM_OUTSIDE) != FALSE;
}

bool nothing(HWND, const LocalLauncher&) { return true; }

bool end_server_then_close(HWND window, const LocalLauncher& run) {
  return TerminateProcess(run.server->handle(), STATUS_GIVEN_FROM_OUTSIDE) && run.server->ended_within(END_WAIT_MS) &&
         send_and_wait(window, WM_CLOSE);
}

// A request makes the stand-in crash (its crash switch); the window is
// closed once the crash has ended it.
bool crash_server_then_close(HWND window, const LocalLauncher& run) {
  static_cast<void>(http_get(run.port(), "/lum"));
  return run.server->ended_within(EVENT_WAIT_MS) && run.server->exit_code() == STATUS_ACCESS_VIOLATION_CODE &&
         send_and_wait(window, WM_CLOSE);
}

// The one error line of a failed web view creation: the error's kind, the
// call that failed and its HRESULT.
struct CreationError {
  const char* kind;
  std::string call;
  HRESULT result;
};

const std::string CREATE_ENVIRONMENT = "CreateCoreWebView2EnvironmentWithOptions";

CreationError environment_error(HRESULT result) { return {"WindowsError", CREATE_ENVIRONMENT, result}; }

struct LauncherEndCase {
  std::string way;
  Act act;
  DWORD status = 0;
  // The server's exit code; none: the job ended it as the launcher ended.
  std::optional<DWORD> server_exit_code = CLOSED_BY_HANDLER;
  // The installation's webview2 folder; none: there is none.
  std::optional<RuntimeFolder> runtime = RuntimeFolder::StandIn;
  // WEBVIEW2_BROWSER_EXECUTABLE_FOLDER inherited, naming the build's
  // stand-in runtime folder.
  bool inherited_runtime = false;
  WebViewLoader loader = WebViewLoader::Vendor;
  // The stand-in runtime's failing steps (StandInSwitches::fail).
  std::wstring fail = {};
  // The call whose completion comes with a close request of the window.
  std::wstring close_with_completion = {};
  // The web view's creation failed with this; none: nothing is reported.
  std::optional<CreationError> creation_error = std::nullopt;
  bool server_crashes_on_request = false;
  // A file where the runtime's default user data folder goes
  // ("<launcher's path>.WebView2").
  bool file_at_user_data_folder = false;
  // The act needs the window in the foreground.
  bool needs_foreground = false;
  // The row's web view finds no runtime only where none is installed: the
  // vendor's loader would find an installed one.
  bool needs_no_installed_runtime = false;
};

// A row in which one step of the web view's creation fails as `fail` asks:
// the launcher ends with status 1 and that error line, and the job ends the
// server with it.
LauncherEndCase failing_creation(std::string way, std::wstring fail, CreationError error,
                                 WebViewLoader loader = WebViewLoader::Vendor) {
  return {.way = std::move(way),
          .act = nothing,
          .status = 1,
          .server_exit_code = std::nullopt,
          .loader = loader,
          .fail = std::move(fail),
          .creation_error = std::move(error)};
}

// Every way the launcher's life ends on the local path.
std::vector<LauncherEndCase> launcher_ends() {
  std::vector<LauncherEndCase> cases;
  for (const WindowClosing& closing : window_closings()) {
    cases.push_back(
        {.way = closing.way,
         .act = [close = closing.close](HWND window, const LocalLauncher&) { return close(window); },
         .server_exit_code = closing.reaches_close_handler ? std::optional(CLOSED_BY_HANDLER) : std::nullopt,
         .needs_foreground = closing.needs_foreground});
  }
  cases.push_back({.way = "WM_CLOSE after the server was ended by someone else",
                   .act = end_server_then_close,
                   .server_exit_code = STATUS_GIVEN_FROM_OUTSIDE});
  cases.push_back({.way = "TerminateProcess from outside",
                   .act = terminate_from_outside,
                   .status = STATUS_GIVEN_FROM_OUTSIDE,
                   .server_exit_code = std::nullopt});
  // Nothing else holds a runtime in these rows: only one in the
  // installation's webview2 folder could serve.
  const std::pair<const char*, std::optional<RuntimeFolder>> runtime_folders_without_runtime[] = {
      {"no runtime anywhere", std::nullopt},
      {"an empty webview2 folder", RuntimeFolder::Empty},
      {"a webview2 folder without the runtime library", RuntimeFolder::WithoutLibrary},
  };
  for (const auto& [way, runtime] : runtime_folders_without_runtime) {
    LauncherEndCase row = failing_creation(way, L"", environment_error(NO_RUNTIME));
    row.runtime = runtime;
    row.needs_no_installed_runtime = !runtime;
    cases.push_back(std::move(row));
  }
  LauncherEndCase without_entry = failing_creation("a runtime library without the runtime's entry", L"",
                                                   environment_error(HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)));
  without_entry.runtime = RuntimeFolder::LibraryWithoutEntry;
  cases.push_back(std::move(without_entry));
  // Each step of the creation failing in the runtime of the webview2 folder.
  cases.push_back(failing_creation("the runtime's entry fails",
                                   L"CreateWebViewEnvironmentWithOptionsInternal=0x80004005",
                                   environment_error(E_FAIL)));
  // The vendor's loader does not hand on the error of a failed completion
  // from the runtime: it completes with 0x80070002, as when it finds no
  // runtime. Only the stand-in loader delivers a completion error of the
  // environment's creation as it is.
  cases.push_back(failing_creation("the runtime's environment completes with an error",
                                   L"CreateWebViewEnvironmentWithOptionsInternal:completion=0x80070032",
                                   {"CompletionError", CREATE_ENVIRONMENT, NO_RUNTIME}));
  cases.push_back(failing_creation("the stand-in loader's environment completes with an error",
                                   L"CreateCoreWebView2EnvironmentWithOptions:completion=0x80070032",
                                   {"CompletionError", CREATE_ENVIRONMENT, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)},
                                   WebViewLoader::StandIn));
  // One row per way a later step ends the creation: a completion that
  // brings an error, and a call that fails. Which step gives which error is
  // the web view's own tables' (WebViewFailure).
  cases.push_back(failing_creation(
      "the controller completes with an error", L"CreateCoreWebView2ControllerWithOptions:completion=0x8007139F",
      {"CompletionError", "CreateCoreWebView2ControllerWithOptions", HRESULT_FROM_WIN32(ERROR_INVALID_STATE)}));
  cases.push_back(
      failing_creation("the navigation fails", L"Navigate=0x80070057", {"WindowsError", "Navigate", E_INVALIDARG}));
  // A close request of the window does not hide a step that failed.
  LauncherEndCase failed_with_close =
      failing_creation("the controller completes with an error as the window is asked to close",
                       L"CreateCoreWebView2ControllerWithOptions:completion=0x80004005",
                       {"CompletionError", "CreateCoreWebView2ControllerWithOptions", E_FAIL});
  failed_with_close.close_with_completion = L"CreateCoreWebView2ControllerWithOptions";
  cases.push_back(std::move(failed_with_close));
  // The runtime cannot make its default user data folder.
  LauncherEndCase user_data_blocked = failing_creation("a file in the way of the default user data folder", L"",
                                                       environment_error(HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS)));
  user_data_blocked.file_at_user_data_folder = true;
  cases.push_back(std::move(user_data_blocked));
  cases.push_back({.way = "an inherited runtime folder, none in the installation",
                   .act = [](HWND window, const LocalLauncher&) { return send_and_wait(window, WM_CLOSE); },
                   .runtime = std::nullopt,
                   .inherited_runtime = true});
  cases.push_back({.way = "the server crashed before the close",
                   .act = crash_server_then_close,
                   .server_exit_code = STATUS_ACCESS_VIOLATION_CODE,
                   .server_crashes_on_request = true});
  return cases;
}

}  // namespace

TEST(LauncherEnds, EveryWayLeavesNoServerBehindAndGivesItsStatusAndReport) {
  SkippedRows skipped;
  const bool runtime_installed = installed_webview2_runtime().has_value();
  for (const LauncherEndCase& c : launcher_ends()) {
    SCOPED_TRACE(c.way);
    if (c.needs_no_installed_runtime && runtime_installed) {
      skipped.add(c.way, "a WebView2 runtime is installed here, and the vendor's loader finds it");
      continue;
    }
    InstallationOptions layout;
    layout.private_runtime = c.runtime;
    layout.web_view_loader = c.loader;
    StandInSwitches switches;
    switches.fail = c.fail;
    switches.close_with_completion = c.close_with_completion;
    if (c.inherited_runtime) {
      switches.browser_folder = standin_runtime_folder();
    }
    LocalStart start(layout, switches, [&c](const Installation& installation) {
      ChildOptions options = installation.launcher_options();
      if (c.server_crashes_on_request) {
        options.environment[ROVE_CRASH_ON_REQUEST_VARIABLE] = L"1";
      }
      if (c.file_at_user_data_folder) {
        EXPECT_TRUE(write_file(installation.launcher() + L".WebView2", "a file, not a folder"));
      }
      return options;
    });
    ASSERT_EQ(start.failure(), "");
    LocalLauncher& run = *start.run;
    std::optional<std::wstring> selected_runtime;
    if (c.runtime) {
      selected_runtime = start.installation.directory() + L"\\webview2";
    } else if (c.inherited_runtime) {
      selected_runtime = standin_runtime_folder();
    }
    EXPECT_EQ(run.record->webview2_folder, selected_runtime) << "the server inherits the runtime selection";
    HWND window = nullptr;
    if (!c.creation_error) {
      window = run.wait_for_page().window;
      ASSERT_NE(window, nullptr) << "the launcher shows its page";
      ASSERT_FALSE(run.server->ended_within(0));
    }
    if (c.inherited_runtime) {
      const std::vector<TraceCall> inherited = {TraceCall{"runtime", {traced(standin_runtime_folder())}}};
      EXPECT_EQ(calls_named(run.trace(), {"runtime"}), inherited) << "the runtime the variable names";
    }
    if (c.needs_foreground && !foreground_available(window)) {
      skipped.add(c.way, FOREGROUND_REFUSED);
      ASSERT_TRUE(send_and_wait(window, WM_CLOSE));
      EXPECT_EQ(run.end().status, 0u);
      continue;
    }
    const ULONGLONG acted_at = GetTickCount64();
    ASSERT_TRUE(c.act(window, run));

    const LauncherEnd end = run.end();
    const ULONGLONG took_ms = GetTickCount64() - acted_at;
    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(end.server_gone, true) << "no server remains";
    if (c.server_exit_code) {
      EXPECT_EQ(end.server_exit_code, c.server_exit_code);
    } else {
      // The job ends the server as the launcher's process ends, not before.
      // Its exit code is Wine's (ENDED_BY_JOB), which alone would not tell
      // that from a termination with 0; Windows' is not established.
      const std::optional<ULONGLONG> launcher_exit = exit_time(run.launcher->handle());
      const std::optional<ULONGLONG> server_exit = exit_time(run.server->handle());
      ASSERT_TRUE(launcher_exit && server_exit);
      EXPECT_GE(*server_exit, *launcher_exit) << "the server ended with its launcher, not before it";
      if (running_under_wine()) {
        EXPECT_EQ(end.server_exit_code, ENDED_BY_JOB);
      }
    }
    ASSERT_TRUE(end.error_text.starts_with(run.server_line())) << end.error_text;
    const std::string report = end.error_text.substr(run.server_line().size());
    if (c.creation_error) {
      EXPECT_TRUE(std::regex_match(
          report, error_report_shape(c.creation_error->kind, c.creation_error->call, c.creation_error->result)))
          << report;
    } else {
      EXPECT_EQ(report, "") << "the launcher reports nothing";
      EXPECT_LT(took_ms, 10000u) << "the launcher ends at once";
    }
  }
  skipped.report();
}

namespace {

// Long enough for a full readiness wait on either system, and the window.
constexpr DWORD PAGE_WAIT_MS = static_cast<DWORD>(FULL_READINESS_WAIT.count()) + 30000;
constexpr DWORD SERVER_OWN_EXIT_CODE = 7;

// What LOCALAPPDATA holds for the launcher.
enum class LocalAppData {
  Given,              // the installation's per-user folder
  Unset,              // not set at all
  Empty,              // set to ""
  TrailingBackslash,  // the folder with a "\" at its end
  SpaceAndQuote,      // a folder below it named with a space and a double quote
  Overlong,           // a folder below it, the whole path over 260 characters
  LoneSurrogate,      // a value that is not valid UTF-16
  AFile,              // a file, not a folder
};

struct Setting {
  const char* what;
  std::wstring relative_directory = L"LUMATROVE";
  // Without a private runtime, the stand-in loader's installed runtime lets
  // the launcher run on.
  std::optional<RuntimeFolder> private_runtime = RuntimeFolder::StandIn;
  WebViewLoader loader = WebViewLoader::Vendor;
  ServerProgram server = ServerProgram::StandIn;
  bool server_exits_at_once = false;
  LocalAppData local_app_data = LocalAppData::Given;
  ErrorStream error_stream = ErrorStream::Pipe;
};

// Three components of 100 characters: any path that holds them is longer
// than 260 characters.
std::wstring overlong_relative_path() {
  return std::wstring(100, L'l') + L"\\" + std::wstring(100, L'o') + L"\\" + std::wstring(100, L'n');
}

// A path as the server must receive it on its command line: a double quote
// in it escaped with a backslash, and the whole in double quotes when it
// holds a space or a tab (in none of these paths does a backslash precede a
// double quote or end the path).
std::wstring as_token(const std::wstring& path) {
  std::wstring token;
  for (const wchar_t unit : path) {
    token += unit == L'"' ? std::wstring(L"\\\"") : std::wstring(1, unit);
  }
  return path.find_first_of(L" \t") == std::wstring::npos ? token : L"\"" + token + L"\"";
}

// The server's command line for an installation, a port and the state
// directory as the server is told it.
std::vector<std::wstring> server_arguments(const std::wstring& install, const std::wstring& port,
                                           const std::wstring& state_token) {
  return {install + L"\\rove.exe", L"serve",   install + L"\\assets", L"--addr", L"127.0.0.1", L"--port", port,
          L"--state-dir",          state_token};
}

std::wstring server_command_line(const std::vector<std::wstring>& arguments) {
  std::wstring line = L"\"" + arguments.front() + L"\"";
  for (size_t i = 1; i < arguments.size(); ++i) {
    line += L" " + as_token(arguments[i]);
  }
  return line;
}

// Where the launcher's data goes for a setting: the LOCALAPPDATA it gets,
// the state directory as the server must receive it, and where the state
// and logs directories are once made absolute (none where they cannot be).
struct DataPlace {
  std::optional<std::wstring> local_app_data;
  std::wstring state_token;
  std::optional<std::wstring> data_dir;
};

DataPlace data_place(LocalAppData base, const Installation& installation) {
  const std::wstring& given = installation.local_app_data();
  const std::wstring in_working_directory = installation.working_directory() + L"\\lumatrove";
  const auto below_given = [&](const std::wstring& folder, bool can_hold_directories) {
    return DataPlace{folder, folder + L"\\lumatrove\\state",
                     can_hold_directories ? std::optional<std::wstring>(folder + L"\\lumatrove") : std::nullopt};
  };
  switch (base) {
    case LocalAppData::Given:
      return below_given(given, true);
    case LocalAppData::Unset:
      return DataPlace{std::nullopt, L".\\lumatrove\\state", in_working_directory};
    case LocalAppData::Empty:
      return DataPlace{L"", L"lumatrove\\state", in_working_directory};
    case LocalAppData::TrailingBackslash:
      return DataPlace{given + L"\\", given + L"\\lumatrove\\state", given + L"\\lumatrove"};
    case LocalAppData::SpaceAndQuote:
      return below_given(given + L"\\Local \"Data", false);
    case LocalAppData::Overlong:
      return below_given(given + L"\\" + overlong_relative_path(), true);
    case LocalAppData::LoneSurrogate: {
      std::wstring value = given + L"\\lone ";
      value += static_cast<wchar_t>(0xD800);
      return DataPlace{value, L".\\lumatrove\\state", in_working_directory};
    }
    case LocalAppData::AFile:
      return below_given(given + L"\\not-a-folder", false);
  }
  return {};
}

// One setting's launcher, started with the others so that the settings
// whose readiness wait runs in full (about 9 s each) wait side by side.
struct SettingRun {
  const Setting* setting = nullptr;
  std::unique_ptr<Installation> installation;
  DataPlace place;
  bool server_starts = false;
  std::wstring record_dir;
  std::wstring trace_file;
  std::map<std::wstring, std::string> data_before;
  std::optional<ChildProcess> launcher;
  ULONGLONG started_at = 0;
};

// Data the user already has: in the per-user folder the launcher normally
// uses, and where this setting puts its data.
bool seed_existing_data(const Installation& installation, const DataPlace& place, LocalAppData base) {
  bool seeded = true;
  for (const std::wstring& data_dir : {installation.local_app_data() + L"\\lumatrove", place.data_dir.value_or(L"")}) {
    if (!data_dir.empty()) {
      seeded = seeded && create_directory_all(data_dir + L"\\state") == ERROR_SUCCESS &&
               create_directory_all(data_dir + L"\\logs") == ERROR_SUCCESS &&
               write_file(path_for_file_calls(data_dir + L"\\state\\kept.txt"), "the user's state") &&
               write_file(path_for_file_calls(data_dir + L"\\logs\\kept.log"), "the user's log");
    }
  }
  if (base == LocalAppData::AFile) {
    seeded = seeded && write_file(*place.local_app_data, "a file where the folder should be");
  }
  return seeded;
}

// Every file of the per-user folder and of the working directory.
std::map<std::wstring, std::string> user_data(const Installation& installation) {
  std::map<std::wstring, std::string> files = files_under(installation.local_app_data());
  files.merge(files_under(installation.working_directory()));
  return files;
}

SettingRun start_setting(const Setting& setting) {
  SettingRun run;
  run.setting = &setting;
  InstallationOptions layout;
  layout.relative_directory = setting.relative_directory;
  layout.private_runtime = setting.private_runtime;
  layout.web_view_loader = setting.loader;
  layout.server = setting.server;
  run.installation = std::make_unique<Installation>(layout);
  const Installation& installation = *run.installation;
  if (!installation.ready()) {
    return run;
  }
  run.place = data_place(setting.local_app_data, installation);
  // Wine's CreateProcessW refuses a program path over 260 characters, and
  // so the launcher's launch of rove.exe from such an installation.
  run.server_starts = setting.server == ServerProgram::StandIn && installation.directory().size() < MAX_PATH - 9;
  run.record_dir = installation.root() + L"\\record";
  run.trace_file = installation.root() + L"\\trace.txt";
  if (!make_directory(run.record_dir) || !seed_existing_data(installation, run.place, setting.local_app_data)) {
    return run;
  }
  run.data_before = user_data(installation);

  StandInSwitches switches;
  switches.trace_file = run.trace_file;
  ChildOptions options = with_standin_switches(installation.launcher_options(), switches);
  options.environment[L"LOCALAPPDATA"] = run.place.local_app_data;
  options.environment[ROVE_RECORD_DIR_VARIABLE] = run.record_dir;
  if (setting.server_exits_at_once) {
    options.environment[ROVE_EXIT_AT_ONCE_VARIABLE] = std::to_wstring(SERVER_OWN_EXIT_CODE);
  }
  options.error_stream = setting.error_stream;
  run.started_at = GetTickCount64();
  run.launcher.emplace(options);
  return run;
}

// The one navigation of the launcher's web view, once its creation is done.
std::optional<TraceCall> navigation_when_created(const std::wstring& trace_file) {
  if (!wait_until([&] { return has_call(read_trace(trace_file), "put_Bounds"); }, EVENT_WAIT_MS)) {
    return std::nullopt;
  }
  const std::vector<TraceCall> navigations = calls_named(read_trace(trace_file), {"Navigate"});
  return navigations.size() == 1 ? std::optional<TraceCall>(navigations.front()) : std::nullopt;
}

void check_setting(SettingRun& run) {
  const Setting& setting = *run.setting;
  const Installation& installation = *run.installation;
  ASSERT_TRUE(installation.ready() && !run.data_before.empty()) << "laid out with the user's data";
  ASSERT_TRUE(run.launcher && run.launcher->started());
  ChildProcess& launcher = *run.launcher;

  std::optional<RoveRecord> record;
  std::unique_ptr<WatchedServer> server;
  if (run.server_starts) {
    record = wait_for_rove_record(run.record_dir, PAGE_WAIT_MS);
    ASSERT_TRUE(record && record->bound_port) << "the server was started and could bind its port";
    server = std::make_unique<WatchedServer>(record->process_id);
    EXPECT_NE(*record->bound_port, 0);
    const std::vector<std::wstring> arguments =
        server_arguments(installation.directory(), std::to_wstring(*record->bound_port), run.place.state_token);
    EXPECT_EQ(record->arguments, arguments);
    const std::wstring line = server_command_line(arguments);
    EXPECT_EQ(record->command_line, line) << quoted_text(std::wstring_view(record->command_line)) << "\n  expected "
                                          << quoted_text(std::wstring_view(line));
    EXPECT_EQ(record->current_directory, installation.working_directory());
    EXPECT_EQ(record->webview2_folder, setting.private_runtime
                                           ? std::optional<std::wstring>(installation.directory() + L"\\webview2")
                                           : std::nullopt)
        << "the server inherits the runtime selection";
  }

  // What the user sees: the window with the local page.
  const LauncherPage shown = wait_for_launcher_page(launcher, PAGE_WAIT_MS);
  ASSERT_NE(shown.page, nullptr) << "the window opens with its page";
  const ULONGLONG took_ms = GetTickCount64() - run.started_at;
  const std::optional<TraceCall> navigation = navigation_when_created(run.trace_file);
  ASSERT_TRUE(navigation && navigation->arguments.size() == 1) << to_text(read_trace(run.trace_file));
  if (record) {
    EXPECT_EQ(navigation->arguments[0], traced(local_page_url(*record->bound_port)));
  } else {
    EXPECT_TRUE(std::regex_match(navigation->arguments[0], std::regex(R"("http://127\.0\.0\.1:[0-9]+/lum")")))
        << navigation->arguments[0];
    EXPECT_TRUE(child_process_ids(launcher.id()).empty()) << "no server was started";
    EXPECT_FALSE(wait_for_rove_record(run.record_dir, 0)) << "no server was started";
  }
  if (!run.server_starts || setting.server_exits_at_once) {
    // Nothing listens on the port: all attempts and pauses of the wait.
    EXPECT_GE(took_ms, static_cast<ULONGLONG>(ALL_READINESS_PAUSES.count()));
  }

  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = wait_for_launcher_end(launcher, server.get(), END_WAIT_MS);
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_gone, server ? std::optional<bool>(true) : std::nullopt);
  if (record) {
    EXPECT_EQ(end.server_exit_code, setting.server_exits_at_once ? SERVER_OWN_EXIT_CODE : CLOSED_BY_HANDLER);
  }
  // Only the server's own line, where a stream can be read and it ran.
  const bool readable = setting.error_stream == ErrorStream::Pipe || setting.error_stream == ErrorStream::File;
  EXPECT_EQ(end.error_text,
            readable && record ? rove_standin_start_line(record->process_id, record->bound_port.value_or(0)) : "")
      << "the launcher reports nothing";

  // The user's data is as it was; the data directories exist where they can.
  const std::map<std::wstring, std::string> data_after = user_data(installation);
  for (const auto& [path, contents] : run.data_before) {
    const auto after = data_after.find(path);
    EXPECT_TRUE(after != data_after.end() && after->second == contents) << utf8_from_wide(path) << " changed";
  }
  if (run.place.data_dir) {
    EXPECT_TRUE(is_directory(*run.place.data_dir + L"\\state"));
    EXPECT_TRUE(is_directory(*run.place.data_dir + L"\\logs"));
  }
}

}  // namespace

TEST(Settings, TheServerIsToldWhereItsDataGoesTheWindowOpensSilentlyAndTheUsersDataStaysAsItWas) {
  ASSERT_FALSE(online_port_taken()) << ONLINE_PORT_TAKEN;
  const Setting settings[] = {
      {.what = "the usual installation"},
      {.what = "no private runtime", .private_runtime = std::nullopt, .loader = WebViewLoader::StandIn},
      {.what = "LOCALAPPDATA unset", .local_app_data = LocalAppData::Unset},
      {.what = "LOCALAPPDATA empty", .local_app_data = LocalAppData::Empty},
      {.what = "LOCALAPPDATA with a trailing backslash", .local_app_data = LocalAppData::TrailingBackslash},
      {.what = "LOCALAPPDATA with a space and a double quote", .local_app_data = LocalAppData::SpaceAndQuote},
      {.what = "LOCALAPPDATA longer than 260 characters", .local_app_data = LocalAppData::Overlong},
      {.what = "LOCALAPPDATA with a lone surrogate", .local_app_data = LocalAppData::LoneSurrogate},
      {.what = "LOCALAPPDATA pointing at a file", .local_app_data = LocalAppData::AFile},
      {.what = "an installation path with spaces", .relative_directory = L"Program Files\\LUMATROVE App"},
      {.what = "a non-ASCII installation path", .relative_directory = L"Приложение\\日本語☃"},
      {.what = "an installation path longer than 260 characters", .relative_directory = overlong_relative_path()},
      {.what = "rove.exe missing", .server = ServerProgram::Missing},
      {.what = "rove.exe not an executable", .server = ServerProgram::NotExecutable},
      {.what = "rove.exe exiting at once", .server_exits_at_once = true},
      {.what = "no standard error", .error_stream = ErrorStream::None},
      {.what = "standard error a file", .error_stream = ErrorStream::File},
      {.what = "standard error a closed pipe", .error_stream = ErrorStream::ClosedPipe},
  };
  std::vector<SettingRun> runs;
  for (const Setting& setting : settings) {
    runs.push_back(start_setting(setting));
  }
  for (SettingRun& run : runs) {
    SCOPED_TRACE(run.setting->what);
    check_setting(run);
  }
}

// "Taken" here: another program listens on the port the launcher chose and
// told its server, before the server binds it. The stand-in is held back
// before its bind (its bind delay) while a listener of the test's takes the
// port; the server then cannot bind and ends by itself, and the readiness
// wait counts the other program as the server.
TEST(TakenPort, AnotherProgramOnTheChosenPortCountsAsTheServer) {
  constexpr DWORD SERVER_CANNOT_LISTEN = 3;
  LocalStart start({}, {}, [](const Installation& installation) {
    ChildOptions options = installation.launcher_options();
    options.environment[ROVE_BIND_DELAY_VARIABLE] = L"3000";
    return options;
  });
  ASSERT_TRUE(start.run && start.run->launcher->started()) << start.failure();
  LocalLauncher& run = *start.run;
  const Installation& installation = start.installation;
  ASSERT_TRUE(run.record && run.record->arguments.size() == 9 && run.server && run.server->found());
  const auto port = static_cast<std::uint16_t>(std::stoul(run.record->arguments[6]));
  const LoopbackListener other_program(SOMAXCONN, port);
  ASSERT_TRUE(other_program.listening()) << "the port is free until the server binds it";

  EXPECT_TRUE(other_program.accept_within(static_cast<int>(EVENT_WAIT_MS)).valid())
      << "the readiness wait connects to the other program";
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr) << "the window opens";
  const std::vector<TraceCall> navigations = {TraceCall{"Navigate", {traced(local_page_url(port))}}};
  EXPECT_EQ(calls_named(run.trace(), {"Navigate"}), navigations);
  EXPECT_TRUE(run.server->ended_within(EVENT_WAIT_MS));
  EXPECT_EQ(run.server->exit_code(), SERVER_CANNOT_LISTEN) << "the server could not take its port";
  const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), 0);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->bound_port, std::nullopt);

  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.error_text, rove_standin_start_line(record->process_id, 0)) << "the launcher reports nothing";
}
