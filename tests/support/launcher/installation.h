#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/launcher/rove_record.h"
#include "support/processes/child_process.h"
#include "support/system/temp_dir.h"
#include "support/web_view/standin_webview2.h"

// What stands beside the launcher as its local server.
enum class ServerProgram {
  StandIn,        // the stand-in server, as rove.exe
  Missing,        // nothing
  NotExecutable,  // a text file named rove.exe
};

// Which WebView2 loader stands beside the launcher, which imports it when it
// starts.
enum class WebViewLoader {
  Vendor,   // the vendor's, from the SDK package: the product's own
  StandIn,  // the stand-in loader, with the stand-in runtime built in as an
            // installed runtime and its switches for the creation itself
  None,     // none: the launcher cannot start at all
};

struct InstallationOptions {
  // The installation directory below a fresh temporary folder: one or more
  // components, which may hold spaces and non-ASCII characters and make the
  // whole path longer than 260 characters.
  std::wstring relative_directory = L"LUMATROVE";
  ServerProgram server = ServerProgram::StandIn;
  WebViewLoader web_view_loader = WebViewLoader::Vendor;
  // What the "webview2" folder beside the launcher, the private runtime,
  // holds; none: there is no such folder.
  std::optional<RuntimeFolder> private_runtime = RuntimeFolder::StandIn;
  // Further built files copied beside the launcher (full paths), such as a
  // library it imports.
  std::vector<std::wstring> extra_files;
  // The lumatrove.exe laid out (a full path); empty: the one this build made.
  std::wstring launcher_program;
  // Whether the files above are laid out; false leaves the installation
  // directory empty, for a setup to install into.
  bool lay_out_files = true;
};

// The layout for tests that start only the server, not the launcher: no
// WebView2 loader and no private runtime, which the server does not use.
InstallationOptions server_only_layout();

// A temporary installation of the launcher as it is built: lumatrove.exe,
// the WebView2 loader, the server, an "assets" folder with an index.html and
// the private runtime in "webview2"; a per-user data folder and a working
// directory of its own beside it. Removed when it goes.
class Installation {
 public:
  explicit Installation(const InstallationOptions& options = {});

  // Whether everything asked for was laid out.
  [[nodiscard]] bool ready() const { return ready_; }
  // The temporary folder everything of this installation is laid out in.
  [[nodiscard]] const std::wstring& root() const { return root_.path(); }
  [[nodiscard]] const std::wstring& directory() const { return directory_; }
  [[nodiscard]] std::wstring launcher() const { return directory_ + L"\\lumatrove.exe"; }
  [[nodiscard]] std::wstring assets_dir() const { return directory_ + L"\\assets"; }
  // The current directory the launcher is started in.
  [[nodiscard]] const std::wstring& working_directory() const { return working_directory_; }
  // The LOCALAPPDATA the launcher is given unless a test says otherwise.
  [[nodiscard]] const std::wstring& local_app_data() const { return local_app_data_; }
  [[nodiscard]] std::wstring state_dir() const { return local_app_data_ + L"\\lumatrove\\state"; }
  [[nodiscard]] std::wstring logs_dir() const { return local_app_data_ + L"\\lumatrove\\logs"; }

  // How the launcher is started: in the working directory, with LOCALAPPDATA
  // set to local_app_data() and no inherited private runtime. Tests change
  // what they need (a value of none removes a variable) before starting it.
  [[nodiscard]] ChildOptions launcher_options() const;
  // The same for another program laid out in the installation directory.
  [[nodiscard]] ChildOptions program_options(const std::wstring& file_name) const;

 private:
  TempDir root_;
  std::wstring directory_;
  std::wstring working_directory_;
  std::wstring local_app_data_;
  bool ready_ = false;
};

// The vendor's WebView2Loader.dll as the build copied it from the SDK
// package; empty where the build has no SDK.
std::wstring vendor_webview2_loader();

// The contents of the index.html in every installation's assets folder.
inline constexpr std::string_view INDEX_HTML = "<!doctype html><title>LUMATROVE stand-in</title><p>local page</p>\n";

// The stand-in's record in `state_dir`, waited for until it appears; none
// when none appears in time.
std::optional<RoveRecord> wait_for_rove_record(const std::wstring& state_dir, DWORD milliseconds);

// The same once the record (which the stand-in writes again as it goes on)
// satisfies `complete`, for example once it holds listening_since; none when
// that does not happen in time.
std::optional<RoveRecord> wait_for_rove_record_that(const std::wstring& state_dir, DWORD milliseconds,
                                                    const std::function<bool(const RoveRecord&)>& complete);

// A server process a test watches, found by its id; ended when the watch
// goes if it still runs, so that no server outlives a failed test.
class WatchedServer {
 public:
  explicit WatchedServer(DWORD process_id);
  WatchedServer(const WatchedServer&) = delete;
  WatchedServer& operator=(const WatchedServer&) = delete;
  ~WatchedServer();

  [[nodiscard]] bool found() const { return process_.valid(); }
  [[nodiscard]] HANDLE handle() const { return process_.get(); }
  // Whether it has ended, waiting up to the given time for it.
  [[nodiscard]] bool ended_within(DWORD milliseconds) const;
  // Its exit code once it has ended; none while it runs.
  [[nodiscard]] std::optional<DWORD> exit_code() const;

 private:
  UniqueHandle process_;
};

// Where the launcher stands after its start-up stages.
enum class LauncherProgress {
  Starting,     // still in the stages before the window
  Ended,        // its process has ended
  ShowsWindow,  // it shows a top-level window
};

// Waits until the launcher has gone past its start-up stages, that is until
// it ends or shows a window; Starting when neither happens in time.
LauncherProgress wait_past_startup(const ChildProcess& launcher, DWORD milliseconds);
