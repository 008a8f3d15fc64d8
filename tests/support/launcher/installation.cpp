/*
 * Builds a throwaway installation on disk, describes how programs are started from it, and watches
 * the processes that result. The constructor makes the folders first and then copies files into
 * them, folding each step's success into one flag. Child options clear the switches a test process
 * may itself have inherited, so that a run depends on what its test sets. The waiting functions
 * poll against a deadline and look at least once, even with a wait of 0.
 */
#include "support/launcher/installation.h"

#include "base/file_system.h"
#include "base/path.h"
#include "standins/rove/switches.h"
#include "standins/webview2/switches.h"
#include "support/system/files.h"

namespace {

constexpr DWORD POLL_INTERVAL_MS = 50;

// FALSE lets the copy replace a file that is already there.
bool copy_file(const std::wstring& from, const std::wstring& to) {
  return CopyFileW(path_for_file_calls(from).c_str(), path_for_file_calls(to).c_str(), FALSE) != 0;
}

std::wstring file_name_of(const std::wstring& path) {
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// True means that the wanted state was reached, so None succeeds without touching the disk.
bool lay_out_loader(WebViewLoader loader, const std::wstring& target) {
  switch (loader) {
    case WebViewLoader::Vendor:
      // Without the SDK the stand-in loader takes its place; the tests that
      // are about the vendor's loader are skipped then.
      if (!vendor_webview2_loader().empty()) {
        return copy_file(vendor_webview2_loader(), target);
      }
      [[fallthrough]];
    case WebViewLoader::StandIn:
      return copy_file(build_directory() + L"\\standins\\WebView2Loader.dll", target);
    case WebViewLoader::None:
      return true;
  }
  return false;
}

bool lay_out_server(ServerProgram server, const std::wstring& target) {
  switch (server) {
    case ServerProgram::StandIn:
      return copy_file(build_directory() + L"\\standins\\rove.exe", target);
    case ServerProgram::Missing:
      return true;
    case ServerProgram::NotExecutable:
      // The file exists under the server's name, but its text is no program image, so starting it
      // fails in another way than a missing file does.
      return write_file(path_for_file_calls(target), "not a program\r\n");
  }
  return false;
}

// Carries the question and the answer through EnumWindows' single LPARAM. It can live on the
// caller's stack because EnumWindows returns only after its last callback.
struct WindowSearch {
  DWORD process_id;
  bool found;
};

BOOL CALLBACK find_visible_window(HWND window, LPARAM search_address) {
  auto* search = reinterpret_cast<WindowSearch*>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process_id && IsWindowVisible(window)) {
    search->found = true;
    // FALSE ends the enumeration at the first match. EnumWindows then reports 0 as it does for an
    // error, which is why shows_window reads `found` and not the return value.
    return FALSE;
  }
  return TRUE;
}

bool shows_window(DWORD process_id) {
  WindowSearch search{process_id, false};
  EnumWindows(find_visible_window, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

// Members are initialised in the order of their declaration: root_ comes first in the class, and
// the three paths built from it depend on that.
Installation::Installation(const InstallationOptions& options)
    : directory_(root_ / options.relative_directory),
      working_directory_(root_ / L"work"),
      local_app_data_(root_ / L"AppData\\Local") {
  // These folders are made even when no files are laid out, so ready() then speaks for the folders
  // alone.
  ready_ = create_directory_all(directory_) == ERROR_SUCCESS &&
           create_directory_all(working_directory_) == ERROR_SUCCESS &&
           create_directory_all(local_app_data_) == ERROR_SUCCESS;
  if (!options.lay_out_files) {
    return;
  }
  // The chain stops at the first failure and its order matters: the assets folder must exist
  // before index.html is written into it.
  ready_ =
      ready_ &&
      copy_file(options.launcher_program.empty() ? build_directory() + L"\\lumatrove.exe" : options.launcher_program,
                launcher()) &&
      lay_out_loader(options.web_view_loader, directory_ + L"\\WebView2Loader.dll") &&
      lay_out_server(options.server, directory_ + L"\\rove.exe") &&
      create_directory_all(assets_dir()) == ERROR_SUCCESS &&
      write_file(path_for_file_calls(assets_dir() + L"\\index.html"), INDEX_HTML) &&
      (!options.private_runtime || make_standin_runtime_folder(directory_ + L"\\webview2", *options.private_runtime));
  // Only the last path component is kept, so "C:\\out\\a.dll" lands as "a.dll" beside the
  // launcher, and of two files with the same name the later one replaces the earlier.
  for (const std::wstring& file : options.extra_files) {
    ready_ = ready_ && copy_file(file, directory_ + L"\\" + file_name_of(file));
  }
}

std::wstring vendor_webview2_loader() {
  const std::wstring loader = build_directory() + L"\\vendor\\WebView2Loader.dll";
  return GetFileAttributesW(loader.c_str()) == INVALID_FILE_ATTRIBUTES ? std::wstring() : loader;
}

ChildOptions Installation::program_options(const std::wstring& file_name) const {
  ChildOptions options;
  options.program = directory_ + L"\\" + file_name;
  options.current_directory = working_directory_;
  options.environment = {
      {L"LOCALAPPDATA", local_app_data_},
      {L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", std::nullopt},
      {ROVE_LISTEN_DELAY_VARIABLE, std::nullopt},
      {ROVE_EXIT_AT_ONCE_VARIABLE, std::nullopt},
      {ROVE_RECORD_DIR_VARIABLE, std::nullopt},
      {ROVE_BIND_DELAY_VARIABLE, std::nullopt},
      {ROVE_CRASH_ON_REQUEST_VARIABLE, std::nullopt},
      {ROVE_LISTEN_AFTER_VARIABLE, std::nullopt},
      {STANDIN_TRACE_VARIABLE, std::nullopt},
      {STANDIN_NO_RUNTIME_VARIABLE, std::nullopt},
      {STANDIN_ENVIRONMENT_VERSION_VARIABLE, std::nullopt},
      {STANDIN_SETTINGS_VERSION_VARIABLE, std::nullopt},
      {STANDIN_FAIL_VARIABLE, std::nullopt},
      {STANDIN_NULL_RESULT_VARIABLE, std::nullopt},
      {STANDIN_DELAY_VARIABLE, std::nullopt},
      {STANDIN_PAGE_ENGINE_VARIABLE, std::nullopt},
  };
  return options;
}

ChildOptions Installation::launcher_options() const { return program_options(L"lumatrove.exe"); }

std::optional<RoveRecord> wait_for_rove_record(const std::wstring& state_dir, DWORD milliseconds) {
  const std::wstring path = path_for_file_calls(state_dir + L"\\" + std::wstring(ROVE_RECORD_NAME));
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    // The first successful read ends the wait, whatever the parser makes of the text; waiting for
    // particular contents is the work of wait_for_rove_record_that.
    if (const std::optional<std::string> text = read_file(path)) {
      return parse_rove_record(*text);
    }
    if (GetTickCount64() >= deadline) {
      return std::nullopt;
    }
    Sleep(POLL_INTERVAL_MS);
  }
}

std::optional<RoveRecord> wait_for_rove_record_that(const std::wstring& state_dir, DWORD milliseconds,
                                                    const std::function<bool(const RoveRecord&)>& complete) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    // Both times are unsigned, so a deadline already passed must be caught before subtracting.
    // With a deadline of 1000, a `now` of 700 leaves 300 and a `now` of 1200 leaves 0 instead of a
    // huge number.
    const DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    std::optional<RoveRecord> record = wait_for_rove_record(state_dir, left);
    if (record && complete(*record)) {
      return record;
    }
    if (GetTickCount64() >= deadline) {
      return std::nullopt;
    }
    // Once the file exists the inner wait returns at once, so this sleep is what paces the loop.
    Sleep(POLL_INTERVAL_MS);
  }
}

// The rights match the later uses: SYNCHRONIZE for the waits, PROCESS_TERMINATE for the
// destructor, PROCESS_QUERY_INFORMATION for the exit code. Holding the handle keeps the exit code
// readable after the process has ended.
WatchedServer::WatchedServer(DWORD process_id)
    : process_(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, process_id)) {}

WatchedServer::~WatchedServer() {
  if (process_ && !ended_within(0)) {
    TerminateProcess(process_.get(), 1);
    // TerminateProcess only starts the ending; the wait lets the process go before the test moves
    // on, for instance to delete its files.
    WaitForSingleObject(process_.get(), 5000);
  }
}

bool WatchedServer::ended_within(DWORD milliseconds) const {
  // A failed wait gives false just as a time-out does, so check found() before reading false as
  // "still running".
  return WaitForSingleObject(process_.get(), milliseconds) == WAIT_OBJECT_0;
}

std::optional<DWORD> WatchedServer::exit_code() const {
  DWORD code = 0;
  // The end is checked first because GetExitCodeProcess also succeeds for a running process, with
  // the placeholder 259 (STILL_ACTIVE).
  if (!process_ || !ended_within(0) || !GetExitCodeProcess(process_.get(), &code)) {
    return std::nullopt;
  }
  return code;
}

LauncherProgress wait_past_startup(const ChildProcess& launcher, DWORD milliseconds) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (;;) {
    // The end is looked for before the window, so a launcher that has already gone is reported as
    // Ended.
    if (WaitForSingleObject(launcher.handle(), 0) == WAIT_OBJECT_0) {
      return LauncherProgress::Ended;
    }
    if (shows_window(launcher.id())) {
      return LauncherProgress::ShowsWindow;
    }
    if (GetTickCount64() >= deadline) {
      return LauncherProgress::Starting;
    }
    Sleep(POLL_INTERVAL_MS);
  }
}

InstallationOptions server_only_layout() {
  InstallationOptions options;
  options.web_view_loader = WebViewLoader::None;
  options.private_runtime = std::nullopt;
  return options;
}
