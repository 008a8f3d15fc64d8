// The setup program, as cpack makes it with the product's setup script, with
// the stand-in server and runtime as the packaged parts: installed silently
// into a user profile of the test's own, its launcher started through the
// Start-menu shortcut, upgraded, and removed through the uninstall entry.
#include <windows.h>
#include <aclapi.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/com_ptr.h"
#include "base/system_function.h"
#include "base/text.h"
#include "base/unique_handle.h"
#include "support/launcher/installation.h"
#include "support/launcher/launcher_run.h"
#include "support/processes/child_process.h"
#include "support/processes/debugged_run.h"
#include "support/system/files.h"
#include "support/system/system_conditions.h"
#include "support/system/temp_dir.h"
#include "support/system/test_constants.h"
#include "support/web_view/webview2_trace.h"
#include "support/windows/window_driver.h"

namespace {

constexpr wchar_t UNINSTALL_KEY[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\LUMATROVE";
constexpr wchar_t RUNTIME_CLIENT[] = L"Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t RUNTIME_PROFILE[] = L"lumatrove.exe.WebView2";
constexpr DWORD REFUSED = 2;
constexpr DWORD RUNTIME_MISSING = 3;

// A test setup (tests/install/CMakeLists.txt) and the files it installs.
struct TestSetup {
  std::wstring name;
  std::wstring version;

  [[nodiscard]] std::wstring directory() const { return build_directory() + L"\\installer\\" + name; }
  [[nodiscard]] std::wstring program() const {
    return directory() + L"\\package\\lumatrove-" + version + L"-setup.exe";
  }
  [[nodiscard]] std::wstring stage() const { return directory() + L"\\stage"; }
};

const TestSetup FIXED{L"fixed", wide_from_utf8(LUMATROVE_TEST_SETUP_VERSION)};
const TestSetup NEWER{L"newer", wide_from_utf8(LUMATROVE_NEWER_TEST_SETUP_VERSION)};
const TestSetup EVERGREEN{L"evergreen", wide_from_utf8(LUMATROVE_TEST_SETUP_VERSION)};

// The files below a folder, by their path relative to it.
std::map<std::wstring, std::string> relative_files(const std::wstring& folder) {
  std::map<std::wstring, std::string> files;
  for (auto& [path, contents] : files_under(folder)) {
    files[path.substr(folder.size() + 1)] = std::move(contents);
  }
  return files;
}

// What a test compares of files: each one's name and a hash of its
// contents, which a failure shows instead of the programs' bytes.
std::map<std::wstring, std::size_t> fingerprints(const std::map<std::wstring, std::string>& files) {
  std::map<std::wstring, std::size_t> hashes;
  for (const auto& [name, contents] : files) {
    hashes[name] = std::hash<std::string>{}(contents);
  }
  return hashes;
}

// The files a setup installs: its staged files and the uninstaller.
std::map<std::wstring, std::string> installed_files(const TestSetup& setup, const std::wstring& installation) {
  std::map<std::wstring, std::string> files = relative_files(setup.stage());
  files[L"uninstall.exe"] = read_file(installation + L"\\uninstall.exe").value_or("<missing>");
  return files;
}

// Those of the installed files still in the installation folder.
std::vector<std::wstring> left_behind(const std::map<std::wstring, std::string>& files,
                                      const std::wstring& installation) {
  std::vector<std::wstring> left;
  for (const auto& [name, contents] : files) {
    if (exists(installation + L"\\" + name)) {
      left.push_back(name);
    }
  }
  return left;
}

std::wstring system_folder() {
  wchar_t folder[MAX_PATH] = {};
  GetSystemDirectoryW(folder, MAX_PATH);
  return folder;
}

std::wstring start_menu_shortcut() {
  wchar_t programs[MAX_PATH] = {};
  SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, programs);
  return std::wstring(programs) + L"\\LUMATROVE.lnk";
}

// A user's profile for a setup: an installation folder left empty, with the
// LOCALAPPDATA and TEMP of its own. The uninstall entry and the shortcut,
// which the session's user shares, are removed before and after.
class SetupProfile {
 public:
  explicit SetupProfile(std::wstring relative_directory = L"AppData\\Local\\Programs\\LUMATROVE")
      : installation_(layout(std::move(relative_directory))),
        temp_(installation_.root() + L"\\Temp"),
        ready_(installation_.ready() && make_directory(temp_)) {
    remove_shared_traces();
  }
  SetupProfile(const SetupProfile&) = delete;
  SetupProfile& operator=(const SetupProfile&) = delete;
  ~SetupProfile() { remove_shared_traces(); }

  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] const Installation& installation() const { return installation_; }
  [[nodiscard]] const std::wstring& directory() const { return installation_.directory(); }

  // How a program of the setup's is started for this user.
  [[nodiscard]] ChildOptions options(const std::wstring& program, const std::wstring& arguments) const {
    ChildOptions options = installation_.launcher_options();
    options.program = program;
    options.arguments = arguments;
    options.environment[L"TEMP"] = temp_;
    options.environment[L"TMP"] = temp_;
    return options;
  }

  // Runs the setup with those arguments; its status, none when it does not end.
  [[nodiscard]] std::optional<DWORD> run_setup(const TestSetup& setup, const std::wstring& arguments,
                                               const std::map<std::wstring, std::wstring>& environment = {}) const {
    ChildOptions setup_options = options(setup.program(), arguments);
    for (const auto& [name, value] : environment) {
      setup_options.environment[name] = value;
    }
    ChildProcess process(setup_options);
    return process.wait_for_exit(START_WAIT_MS);
  }

  // Installs the setup silently into directory().
  [[nodiscard]] std::optional<DWORD> install(const TestSetup& setup) const {
    return run_setup(setup, L"/S /D=" + directory());
  }

  // Runs the uninstall entry's QuietUninstallString with more arguments and
  // waits for the uninstaller it starts (NSIS's uninstaller runs from a copy
  // of itself in TEMP and the program named ends at once); its status.
  [[nodiscard]] std::optional<DWORD> uninstall(const std::wstring& more_arguments = L"") const;

 private:
  static InstallationOptions layout(std::wstring relative_directory) {
    InstallationOptions options;
    options.relative_directory = std::move(relative_directory);
    options.lay_out_files = false;
    return options;
  }

  static void remove_shared_traces() {
    static_cast<void>(RegDeleteTreeW(HKEY_CURRENT_USER, UNINSTALL_KEY));
    static_cast<void>(DeleteFileW(start_menu_shortcut().c_str()));
  }

  Installation installation_;
  std::wstring temp_;
  bool ready_;
};

// The values of the uninstall entry, as `reg query` lists them: its name to
// its type and data ("REG_SZ LUMATROVE"); none when there is no entry.
std::optional<std::map<std::wstring, std::wstring>> uninstall_entry() {
  ChildOptions options;
  options.program = system_folder() + L"\\cmd.exe";
  options.arguments = std::wstring(L"/c reg query \"HKCU\\") + UNINSTALL_KEY + L"\" 1>&2";
  ChildProcess query(options);
  if (query.wait_for_exit(EVENT_WAIT_MS) != 0u) {
    return std::nullopt;
  }
  std::map<std::wstring, std::wstring> values;
  std::istringstream lines(query.error_text());
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string name;
    std::string type;
    std::string data;
    if (words >> name >> type && type.starts_with("REG_")) {
      std::getline(words >> std::ws, data);
      while (!data.empty() && (data.back() == '\r' || data.back() == ' ')) {
        data.pop_back();
      }
      values[wide_from_utf8(name)] = wide_from_utf8(type + " " + data);
    }
  }
  return values;
}

std::optional<DWORD> SetupProfile::uninstall(const std::wstring& more_arguments) const {
  const std::optional<std::map<std::wstring, std::wstring>> entry = uninstall_entry();
  if (!entry || !entry->contains(L"QuietUninstallString")) {
    return std::nullopt;
  }
  // "REG_SZ "<program>" /S"
  const std::wstring command = entry->at(L"QuietUninstallString").substr(7);
  const std::size_t program_end = command.find(L'"', 1);
  // It copies itself into the temporary folder, starts the copy and ends
  // at once; the copy does the work, and its status is the uninstall's.
  ChildOptions uninstaller_options =
      options(command.substr(1, program_end - 1), command.substr(program_end + 2) + more_arguments);
  uninstaller_options.debugged = true;
  const ChildProcess uninstaller(uninstaller_options);
  const std::optional<std::vector<ProcessEnd>> ends = run_tree_under_debugger(uninstaller, START_WAIT_MS);
  if (!ends) {
    return std::nullopt;
  }
  std::optional<DWORD> status;
  for (const ProcessEnd& end : *ends) {
    if (end.process_id == uninstaller.id() && end.exit_code != 0) {
      return end.exit_code;
    }
    if (end.process_id != uninstaller.id()) {
      status = end.exit_code;
    }
  }
  return status;
}

// The target and working directory of a shortcut; empty where it cannot be
// read.
struct Shortcut {
  std::wstring target;
  std::wstring working_directory;
};

Shortcut read_shortcut(const std::wstring& path) {
  Shortcut shortcut;
  // The test's thread keeps COM for the rest of the program.
  static_cast<void>(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  UniqueComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(link.put())))) {
    return shortcut;
  }
  UniqueComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(file.put()))) ||
      FAILED(file->Load(path.c_str(), STGM_READ))) {
    return shortcut;
  }
  wchar_t text[MAX_PATH] = {};
  if (SUCCEEDED(link->GetPath(text, MAX_PATH, nullptr, SLGP_RAWPATH))) {
    shortcut.target = text;
  }
  if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH))) {
    shortcut.working_directory = text;
  }
  return shortcut;
}

// The command lines recorded by command_recorder into that file.
std::vector<std::wstring> recorded_commands(const std::wstring& record) {
  std::vector<std::wstring> commands;
  std::istringstream lines(read_file(record).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    commands.push_back(wide_from_utf8(line));
  }
  return commands;
}

// The system's icacls.exe replaced by command_recorder, which records into
// `record`, for as long as the value lives: Wine keeps no access control
// lists to show, so the test sees the command the setup runs. Wine runs its
// own icacls unless its DLL overrides name the program native. A copy left
// by a test that did not end is put back first.
class RecordedIcacls {
 public:
  explicit RecordedIcacls(std::wstring record) : record_(std::move(record)) {
    restore();
    replaced_ = MoveFileW(icacls_.c_str(), saved_.c_str()) != 0 &&
                CopyFileW((build_directory() + L"\\command_recorder.exe").c_str(), icacls_.c_str(), TRUE) != 0 &&
                RegSetKeyValueW(HKEY_CURRENT_USER, OVERRIDES, L"icacls.exe", REG_SZ, L"native", sizeof L"native") ==
                    ERROR_SUCCESS;
  }
  RecordedIcacls(const RecordedIcacls&) = delete;
  RecordedIcacls& operator=(const RecordedIcacls&) = delete;
  ~RecordedIcacls() { restore(); }

  [[nodiscard]] bool replaced() const { return replaced_; }
  // The environment of a setup that runs it.
  [[nodiscard]] std::map<std::wstring, std::wstring> environment() const { return {{L"COMMAND_RECORD_FILE", record_}}; }
  [[nodiscard]] std::vector<std::wstring> commands() const { return recorded_commands(record_); }
  [[nodiscard]] const std::wstring& program() const { return icacls_; }

 private:
  static constexpr wchar_t OVERRIDES[] = L"Software\\Wine\\DllOverrides";

  void restore() const {
    static_cast<void>(RegDeleteKeyValueW(HKEY_CURRENT_USER, OVERRIDES, L"icacls.exe"));
    if (exists(saved_)) {
      static_cast<void>(MoveFileExW(saved_.c_str(), icacls_.c_str(), MOVEFILE_REPLACE_EXISTING));
    }
  }

  std::wstring record_;
  std::wstring icacls_ = system_folder() + L"\\icacls.exe";
  std::wstring saved_ = system_folder() + L"\\icacls.exe.lumatrove-test";
  bool replaced_ = false;
};

// The commands the fixed-version setup runs on Windows 10 to open the
// runtime's folder to app containers.
std::vector<std::wstring> runtime_grants(const std::wstring& icacls, const std::wstring& installation) {
  std::vector<std::wstring> commands;
  for (const wchar_t* group : {L"S-1-15-2-1", L"S-1-15-2-2"}) {
    commands.push_back(L"\"" + icacls + L"\" \"" + installation + L"\\webview2\" /grant *" + group + L":(OI)(CI)(RX)");
  }
  return commands;
}

std::map<std::wstring, std::wstring> expected_entry(const std::wstring& version, const std::wstring& installation,
                                                    const std::wstring& estimated_size) {
  const std::wstring uninstaller = L"\"" + installation + L"\\uninstall.exe\"";
  return {
      {L"DisplayName", L"REG_SZ LUMATROVE"},
      {L"DisplayVersion", L"REG_SZ " + version},
      {L"Publisher", L"REG_SZ LUMATROVE"},
      {L"InstallLocation", L"REG_SZ " + installation},
      {L"UninstallString", L"REG_SZ " + uninstaller},
      {L"QuietUninstallString", L"REG_SZ " + uninstaller + L" /S"},
      {L"EstimatedSize", estimated_size},
      {L"NoModify", L"REG_DWORD 0x1"},
      {L"NoRepair", L"REG_DWORD 0x1"},
  };
}

// The entry's EstimatedSize for these files: their size in KiB, as
// `reg query` shows a DWORD.
std::wstring estimated_size(const std::map<std::wstring, std::string>& files) {
  std::size_t bytes = 0;
  for (const auto& [name, contents] : files) {
    bytes += contents.size();
  }
  std::wostringstream text;
  text << L"REG_DWORD 0x" << std::hex << bytes / 1024;
  return text.str();
}

#define SKIP_WITHOUT_TEST_SETUPS() \
  do { \
    if (std::string_view(LUMATROVE_SETUP_MISSING) != "") { \
      GTEST_SKIP() << "No test setups: " << LUMATROVE_SETUP_MISSING; \
    } \
  } while (false)

// A silent install with no folder given goes to the user's
// %LOCALAPPDATA%\Programs\LUMATROVE, and its shortcut starts the launcher
// there; the uninstaller takes back every file, the shortcut and the entry,
// and leaves the data the launcher and its runtime made.
TEST(Setup, InstallsForTheUserStartsFromTheShortcutAndUninstallsKeepingTheData) {
  SKIP_WITHOUT_TEST_SETUPS();
  const SetupProfile profile;
  ASSERT_TRUE(profile.ready());
  const std::wstring& folder = profile.directory();

  ASSERT_EQ(profile.run_setup(FIXED, L"/S"), 0u);
  std::map<std::wstring, std::string> installed = installed_files(FIXED, folder);
  EXPECT_EQ(fingerprints(relative_files(folder)), fingerprints(installed))
      << "exactly the staged files and the uninstaller";
  EXPECT_EQ(uninstall_entry(), expected_entry(FIXED.version, folder, estimated_size(installed)));
  const Shortcut shortcut = read_shortcut(start_menu_shortcut());
  EXPECT_EQ(shortcut.target, profile.installation().launcher());
  EXPECT_EQ(shortcut.working_directory, folder);

  ChildOptions launcher_options = profile.installation().launcher_options();
  launcher_options.program = shortcut.target;
  launcher_options.current_directory = shortcut.working_directory;
  LocalLauncher run(profile.installation(), {}, launcher_options);
  ASSERT_TRUE(run.started());
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr);
  ASSERT_TRUE(run.traced_more_than("navigation", 0)) << to_text(run.trace());
  const std::wstring title = L"LUMATROVE installed (rove " + std::to_wstring(run.record->process_id) + L")";
  EXPECT_EQ(calls_named(run.trace(), {"navigation"}).front().arguments.at(0), traced(local_page_url(run.port())));
  EXPECT_EQ(calls_named(run.trace(), {"navigation"}).front().arguments.at(3), traced(title));
  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  const LauncherEnd end = run.end();
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(end.server_exit_code, CLOSED_BY_HANDLER);
  ASSERT_TRUE(exists(profile.installation().state_dir()));
  ASSERT_TRUE(exists(folder + L"\\" + RUNTIME_PROFILE));

  ASSERT_EQ(profile.uninstall(), 0u);
  EXPECT_EQ(left_behind(installed, folder), std::vector<std::wstring>{});
  EXPECT_FALSE(exists(start_menu_shortcut()));
  EXPECT_FALSE(uninstall_entry().has_value());
  EXPECT_TRUE(exists(profile.installation().state_dir())) << "the server's state stays";
  EXPECT_TRUE(exists(folder + L"\\" + RUNTIME_PROFILE)) << "the runtime's profile stays";
}

// /DELETEDATA takes the server's state and the runtime's profile too; a file
// of the user's own in the folder stays, and so does the folder with it.
TEST(Setup, DeleteDataRemovesTheUsersDataAndNothingElseOfTheirs) {
  SKIP_WITHOUT_TEST_SETUPS();
  const SetupProfile profile(L"Chosen folder\\LUMATROVE");
  ASSERT_TRUE(profile.ready());
  const std::wstring& folder = profile.directory();
  ASSERT_EQ(profile.install(FIXED), 0u);
  const std::wstring data = profile.installation().local_app_data() + L"\\lumatrove";
  ASSERT_TRUE(make_directory(data) && make_directory(data + L"\\state") &&
              write_file(data + L"\\state\\settings.json", "{}"));
  ASSERT_TRUE(make_directory(folder + L"\\" + RUNTIME_PROFILE) &&
              write_file(folder + L"\\" + RUNTIME_PROFILE + L"\\Local State", "{}"));
  ASSERT_TRUE(write_file(folder + L"\\notes.txt", "mine"));

  ASSERT_EQ(profile.uninstall(L" /DELETEDATA"), 0u);
  EXPECT_FALSE(exists(data));
  EXPECT_EQ(relative_files(folder), (std::map<std::wstring, std::string>{{L"notes.txt", "mine"}}));
  EXPECT_FALSE(exists(folder + L"\\" + RUNTIME_PROFILE));
  EXPECT_FALSE(uninstall_entry().has_value());
}

// While the launcher of the installation runs, a silent upgrade ends with
// the refusal's status and changes nothing, and so does the uninstaller;
// once the launcher is closed the upgrade replaces the files in place.
TEST(Setup, AnUpgradeIsRefusedWhileTheLauncherRunsAndReplacesTheFilesOnceItIsClosed) {
  SKIP_WITHOUT_TEST_SETUPS();
  const SetupProfile profile(L"Chosen folder\\LUMATROVE");
  ASSERT_TRUE(profile.ready());
  const std::wstring& folder = profile.directory();
  ASSERT_EQ(profile.install(FIXED), 0u);
  const std::map<std::wstring, std::string> old_files = installed_files(FIXED, folder);

  LocalLauncher run(profile.installation());
  ASSERT_TRUE(run.started());
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr);
  EXPECT_EQ(profile.install(NEWER), REFUSED);
  EXPECT_EQ(profile.uninstall(), REFUSED);
  for (const auto& [name, contents] : old_files) {
    EXPECT_TRUE(read_file(folder + L"\\" + name) == contents)
        << "changed while the launcher ran: " << utf8_from_wide(name);
  }
  EXPECT_EQ(uninstall_entry(), expected_entry(FIXED.version, folder, estimated_size(old_files)));

  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  EXPECT_EQ(run.end().status, 0u);
  ASSERT_EQ(profile.install(NEWER), 0u);
  const std::map<std::wstring, std::string> new_files = installed_files(NEWER, folder);
  for (const auto& [name, contents] : new_files) {
    EXPECT_TRUE(read_file(folder + L"\\" + name) == contents) << "not upgraded: " << utf8_from_wide(name);
  }
  EXPECT_NE(read_file(folder + L"\\assets\\index.html"), old_files.at(L"assets\\index.html"));
  EXPECT_EQ(uninstall_entry().value_or(std::map<std::wstring, std::wstring>{})[L"DisplayVersion"],
            L"REG_SZ " + NEWER.version);
  ASSERT_EQ(profile.uninstall(), 0u);
  EXPECT_EQ(left_behind(new_files, folder), std::vector<std::wstring>{});
}

// The Windows version Wine reports to one program, named by its file name,
// for as long as the value lives (Wine's per-program setting; Wine 8 reports
// Windows 7 otherwise).
class WindowsVersionFor {
 public:
  WindowsVersionFor(const std::wstring& program_name, const wchar_t* version)
      : key_(L"Software\\Wine\\AppDefaults\\" + program_name) {
    set_ = RegSetKeyValueW(HKEY_CURRENT_USER, key_.c_str(), L"Version", REG_SZ, version,
                           static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  WindowsVersionFor(const WindowsVersionFor&) = delete;
  WindowsVersionFor& operator=(const WindowsVersionFor&) = delete;
  ~WindowsVersionFor() { static_cast<void>(RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str())); }

  [[nodiscard]] bool set() const { return set_; }

 private:
  std::wstring key_;
  bool set_ = false;
};

std::wstring file_name(const std::wstring& path) { return path.substr(path.find_last_of(L'\\') + 1); }

// With a runtime of its own, the setup opens its folder to the two
// application-package groups on Windows 10, where the runtime's renderers
// need it; on an earlier Windows it runs nothing.
TEST(Setup, OpensItsRuntimeToAppContainersOnWindows10) {
  SKIP_WITHOUT_TEST_SETUPS();
  if (!running_under_wine()) {
    GTEST_SKIP() << "Wine's own Windows version and icacls are how this test sees the command; on Windows "
                    "Setup.ItsRuntimesFolderGrantsAppContainersReadAndExecute reads the access list itself";
  }
  struct Case {
    const wchar_t* windows;
    const wchar_t* icacls_status;
    size_t grants;  // how many of the two commands run
    DWORD setup_status;
  };
  const Case cases[] = {
      {L"win10", L"0", 2, 0}, {L"win81", L"0", 0, 0}, {L"win10", L"5", 1, RUNTIME_MISSING},  // the first grant fails
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(utf8_from_wide(test.windows) + ", icacls ends with " + utf8_from_wide(test.icacls_status));
    const SetupProfile profile;
    ASSERT_TRUE(profile.ready());
    const WindowsVersionFor windows(file_name(FIXED.program()), test.windows);
    ASSERT_TRUE(windows.set());
    const RecordedIcacls icacls(profile.installation().root() + L"\\icacls.txt");
    ASSERT_TRUE(icacls.replaced());
    std::map<std::wstring, std::wstring> environment = icacls.environment();
    environment[L"COMMAND_RECORD_EXIT_CODE"] = test.icacls_status;
    EXPECT_EQ(profile.run_setup(FIXED, L"/S /D=" + profile.directory(), environment), test.setup_status);
    std::vector<std::wstring> grants = runtime_grants(icacls.program(), profile.directory());
    grants.resize(test.grants);
    EXPECT_EQ(icacls.commands(), grants);
    EXPECT_EQ(profile.uninstall(), 0u);
  }
}

// The inheritable access an explicit allow entry of the folder's access
// list grants that group; 0 without one.
ACCESS_MASK granted_to(const std::wstring& folder, const wchar_t* group) {
  PACL list = nullptr;
  UniqueAny<PSECURITY_DESCRIPTOR, &LocalFree, 0> descriptor;
  UniqueAny<PSID, &LocalFree, 0> sid;
  if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                            descriptor.put()) != ERROR_SUCCESS ||
      list == nullptr || !ConvertStringSidToSidW(group, sid.put())) {
    return 0;
  }
  constexpr BYTE INHERITED = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
  for (DWORD index = 0; index < list->AceCount; ++index) {
    void* entry = nullptr;
    if (!GetAce(list, index, &entry)) {
      continue;
    }
    const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && (allowed->Header.AceFlags & INHERITED) == INHERITED &&
        EqualSid(const_cast<DWORD*>(&allowed->SidStart), sid.get())) {
      return allowed->Mask;
    }
  }
  return 0;
}

// The build number of the running Windows, as the system reports it to a
// program without a compatibility manifest's limits.
DWORD windows_build() {
  const auto get_version = loaded_system_function<LONG(WINAPI*)(OSVERSIONINFOW*)>("ntdll.dll", "RtlGetVersion");
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  return get_version != nullptr && get_version(&version) == 0 && version.dwMajorVersion == 10 ? version.dwBuildNumber
                                                                                              : 0;
}

// On Windows the grant is in the folder's access list: read and execute,
// inherited by its files and folders, for both groups on Windows 10, none
// added on Windows 11 (build 22000 and later).
TEST(Setup, ItsRuntimesFolderGrantsAppContainersReadAndExecute) {
  SKIP_WITHOUT_TEST_SETUPS();
  if (running_under_wine()) {
    GTEST_SKIP() << "Wine keeps no access lists to read: Setup.OpensItsRuntimeToAppContainersOnWindows10 "
                    "checks the command instead";
  }
  const SetupProfile profile;
  ASSERT_TRUE(profile.ready());
  ASSERT_EQ(profile.install(FIXED), 0u);
  const DWORD build = windows_build();
  const ACCESS_MASK expected = build != 0 && build < 22000 ? FILE_GENERIC_READ | FILE_GENERIC_EXECUTE : 0;
  for (const wchar_t* group : {L"S-1-15-2-1", L"S-1-15-2-2"}) {
    EXPECT_EQ(granted_to(profile.directory() + L"\\webview2", group) & expected, expected)
        << utf8_from_wide(group) << " on build " << build;
  }
  EXPECT_EQ(profile.uninstall(), 0u);
}

// Only the launcher of the installation holds the setup up: one of another
// folder may run meanwhile.
TEST(Setup, ALauncherOfAnotherFolderDoesNotHoldTheSetupUp) {
  SKIP_WITHOUT_TEST_SETUPS();
  const Installation elsewhere;
  ASSERT_TRUE(elsewhere.ready());
  LocalLauncher run(elsewhere);
  ASSERT_TRUE(run.started());
  const LauncherPage shown = run.wait_for_page();
  ASSERT_NE(shown.page, nullptr);
  const SetupProfile profile;
  ASSERT_TRUE(profile.ready());
  EXPECT_EQ(profile.install(FIXED), 0u);
  EXPECT_EQ(profile.uninstall(), 0u);
  ASSERT_TRUE(send_and_wait(shown.window, WM_CLOSE));
  EXPECT_EQ(run.end().status, 0u);
}

// A registered runtime version, as the runtime's distribution guide names
// the places, written for as long as the value lives.
struct RuntimeRegistration {
  HKEY root;
  const wchar_t* key;  // below root
  const wchar_t* version;
};

class RegisteredRuntime {
 public:
  explicit RegisteredRuntime(std::optional<RuntimeRegistration> registration) : registration_(registration) {
    clear();
    if (registration_) {
      written_ =
          RegSetKeyValueW(registration_->root, key().c_str(), L"pv", REG_SZ, registration_->version,
                          static_cast<DWORD>((wcslen(registration_->version) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
  }
  RegisteredRuntime(const RegisteredRuntime&) = delete;
  RegisteredRuntime& operator=(const RegisteredRuntime&) = delete;
  ~RegisteredRuntime() { clear(); }

  [[nodiscard]] bool ready() const { return !registration_ || written_; }

 private:
  [[nodiscard]] std::wstring key() const { return std::wstring(registration_->key) + RUNTIME_CLIENT; }
  static void clear() {
    static_cast<void>(RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(L"Software\\") + RUNTIME_CLIENT).c_str()));
    static_cast<void>(
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, (std::wstring(L"SOFTWARE\\WOW6432Node\\") + RUNTIME_CLIENT).c_str()));
  }

  std::optional<RuntimeRegistration> registration_;
  bool written_ = false;
};

// Without a runtime of its own, the setup runs the packaged bootstrapper,
// silently, exactly when no Evergreen runtime is registered, and says so in
// its status when the runtime stays missing.
TEST(Setup, RunsTheBootstrapperExactlyWhenNoRuntimeIsRegistered) {
  SKIP_WITHOUT_TEST_SETUPS();
  if (!running_under_wine()) {
    GTEST_SKIP() << "on Windows the registry holds the machine's own runtime, which this test would remove";
  }
  struct Case {
    const char* what;
    std::optional<RuntimeRegistration> registration;
    const wchar_t* bootstrapper_status;
    bool runs_bootstrapper;
    DWORD setup_status;
  };
  const RuntimeRegistration per_user{HKEY_CURRENT_USER, L"Software\\", L"131.0.2903.70"};
  const RuntimeRegistration per_machine{HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\", L"131.0.2903.70"};
  const Case cases[] = {
      {"none registered", std::nullopt, L"0", true, 0},
      {"for this user", per_user, L"0", false, 0},
      {"for the machine", per_machine, L"0", false, 0},
      {"version 0.0.0.0", RuntimeRegistration{HKEY_CURRENT_USER, L"Software\\", L"0.0.0.0"}, L"0", true, 0},
      {"an empty version", RuntimeRegistration{HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\", L""}, L"0", true, 0},
      {"none registered, the bootstrapper fails", std::nullopt, L"1603", true, RUNTIME_MISSING},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const SetupProfile profile;
    ASSERT_TRUE(profile.ready());
    const RegisteredRuntime runtime(test.registration);
    ASSERT_TRUE(runtime.ready());
    const std::wstring record = profile.installation().root() + L"\\bootstrapper.txt";
    EXPECT_EQ(
        profile.run_setup(EVERGREEN, L"/S /D=" + profile.directory(),
                          {{L"COMMAND_RECORD_FILE", record}, {L"COMMAND_RECORD_EXIT_CODE", test.bootstrapper_status}}),
        test.setup_status);
    const std::vector<std::wstring> commands = recorded_commands(record);
    if (test.runs_bootstrapper) {
      ASSERT_EQ(commands.size(), 1u);
      EXPECT_TRUE(commands[0].ends_with(L"\\webview2-setup.exe\" /silent /install")) << utf8_from_wide(commands[0]);
    } else {
      EXPECT_EQ(commands, std::vector<std::wstring>{});
    }
    EXPECT_TRUE(exists(profile.installation().launcher())) << "installed in any case";
    EXPECT_FALSE(exists(profile.directory() + L"\\webview2")) << "no runtime of its own";
    EXPECT_EQ(profile.uninstall(), 0u);
  }
}

}  // namespace
