// The main window's set-up after its creation, seen through its system calls,
// which the test program's import table records, answers or fails.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <dwmapi.h>
#include <ole2.h>
#include <shobjidl.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/fatal_stop.h"
#include "support/seam/import_patch.h"
#include "support/seam/window_hooks.h"
#include "support/windows/test_window.h"
#include "window/toolkit/event_loop.h"
#include "window/toolkit/main_window.h"

namespace {

using GetSystemMetricsHook = Hook<"user32.dll", "GetSystemMetrics", decltype(GetSystemMetrics)>;
using RegisterTouchHook = Hook<"user32.dll", "RegisterTouchWindow", decltype(RegisterTouchWindow)>;
using SendMessageHook = Hook<"user32.dll", "SendMessageW", decltype(SendMessageW)>;
using ShowWindowHook = Hook<"user32.dll", "ShowWindow", decltype(ShowWindow)>;
using ParametersHook = Hook<"user32.dll", "SystemParametersInfoA", decltype(SystemParametersInfoA)>;
using RegistryHook = Hook<"advapi32.dll", "RegGetValueW", decltype(RegGetValueW)>;
using ComInitializeHook = Hook<"ole32.dll", "CoInitializeEx", decltype(CoInitializeEx)>;
using CreateInstanceHook = Hook<"ole32.dll", "CoCreateInstance", decltype(CoCreateInstance)>;
using OleInitializeHook = Hook<"ole32.dll", "OleInitialize", decltype(OleInitialize)>;
using RegisterDragDropHook = Hook<"ole32.dll", "RegisterDragDrop", decltype(RegisterDragDrop)>;

// What the window's set-up did, in order.
std::vector<std::string> steps;

// "window" for a window of the main window's class.
std::string name_of(HWND window) {
  // The buffer starts zeroed, so a failed GetClassNameW leaves an empty name, which counts as
  // "another window".
  wchar_t class_name[64] = {};
  GetClassNameW(window, class_name, 64);
  return std::wstring_view(class_name) == L"LumatroveWindow" ? "window" : "another window";
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif

// A taskbar that records what it is asked. A static object: COM's count of
// references does not decide its life.
class RecordingTaskbar : public ITaskbarList {
 public:
  // Both interfaces live in the one object, so each gets the same pointer, with no count to raise.
  // Any other request gets null and E_NOINTERFACE, as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_ITaskbarList) {
      *object = static_cast<ITaskbarList*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Fixed answers: Release never reports zero, so a caller may balance its references in any way
  // and the object stays.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE HrInit() override {
    steps.emplace_back("ITaskbarList::HrInit");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddTab(HWND window) override {
    steps.push_back("ITaskbarList::AddTab(" + name_of(window) + ")");
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DeleteTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE ActivateTab(HWND) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetActiveAlt(HWND) override { return S_OK; }
};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Lives as long as the process, so a pointer handed out by the CoCreateInstance hook stays valid
// after the recorder that gave it has ended.
RecordingTaskbar taskbar;

// Windows 10 build 19045, whatever the system says of itself: dark mode
// offered, the title bar themed through attribute 20.
LONG WINAPI windows_10_22h2(OSVERSIONINFOW* version) {
  // Fills in the three version fields alone and leaves the rest of the structure as the caller set
  // it. The result 0 is STATUS_SUCCESS.
  version->dwMajorVersion = 10;
  version->dwMinorVersion = 0;
  version->dwBuildNumber = 19045;
  return 0;
}

// uxtheme's AllowDarkModeForWindow, by ordinal.
bool WINAPI record_allow_dark_mode_for_window(HWND window, bool allow) {
  steps.push_back("AllowDarkModeForWindow(" + name_of(window) + ", " + (allow ? "true" : "false") + ")");
  return true;
}

// dwmapi's DwmSetWindowAttribute, recorded and passed on.
HRESULT WINAPI record_set_window_attribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  const BOOL dark = size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1;
  steps.push_back("DwmSetWindowAttribute(" + name_of(window) + ", " + std::to_string(attribute) + ", " +
                  (dark == TRUE    ? "dark"
                   : dark == FALSE ? "light"
                                   : "?") +
                  ")");
  return DwmSetWindowAttribute(window, attribute, value, size);
}

// The user's app mode as the registry tells it: AppsUseLightTheme.
DWORD apps_use_light_theme = 0;

// The set-up's system calls, recorded (and passed on) or answered, on the
// thread that makes it.
class WindowSetUpRecorder {
 public:
  explicit WindowSetUpRecorder(bool touch_ready) : touch_ready_(touch_ready) {}

 private:
  bool touch_ready_;
  ScopedProcAddresses lookups_{{
      {{L"ntdll.dll", "RtlGetVersion"}, as_proc(windows_10_22h2)},
      {{L"uxtheme.dll", nullptr, 133}, as_proc(record_allow_dark_mode_for_window)},
      {{L"dwmapi.dll", "DwmSetWindowAttribute"}, as_proc(record_set_window_attribute)},
  }};
  GetSystemMetricsHook metrics_{[this](int index) {
    if (index == SM_DIGITIZER) {
      return touch_ready_ ? NID_READY | NID_INTEGRATED_TOUCH : 0;
    }
    return GetSystemMetricsHook::real(index);
  }};
  // Answered, not passed on: Wine does not implement the call (it reports
  // no digitizer), where Windows with a ready digitizer registers the window.
  RegisterTouchHook touch_{[](HWND window, ULONG flags) {
    steps.push_back("RegisterTouchWindow(" + name_of(window) + ", " +
                    (flags == TWF_WANTPALM ? "TWF_WANTPALM" : std::to_string(flags)) + ")");
    return TRUE;
  }};
  ParametersHook parameters_{[](UINT action, UINT size, PVOID value, UINT update) {
    if (action == SPI_GETHIGHCONTRAST) {
      static_cast<HIGHCONTRASTA*>(value)->dwFlags = 0;
      return TRUE;
    }
    return ParametersHook::real(action, size, value, update);
  }};
  RegistryHook registry_{
      [](HKEY key, LPCWSTR subkey, LPCWSTR value, DWORD flags, LPDWORD type, PVOID data, LPDWORD size) {
        if (value != nullptr && std::wstring_view(value) == L"AppsUseLightTheme") {
          *static_cast<DWORD*>(data) = apps_use_light_theme;
          return static_cast<LSTATUS>(ERROR_SUCCESS);
        }
        return RegistryHook::real(key, subkey, value, flags, type, data, size);
      }};
  ComInitializeHook com_{[](LPVOID reserved, DWORD model) {
    steps.push_back(std::string("CoInitializeEx(") +
                    (reserved == nullptr && model == COINIT_APARTMENTTHREADED ? "apartment-threaded" : "other") + ")");
    return ComInitializeHook::real(reserved, model);
  }};
  CreateInstanceHook create_{[](REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
    if (clsid == CLSID_TaskbarList && iid == IID_ITaskbarList) {
      steps.emplace_back("CoCreateInstance(TaskbarList)");
      *object = static_cast<ITaskbarList*>(&taskbar);
      return S_OK;
    }
    return CreateInstanceHook::real(clsid, outer, context, iid, object);
  }};
  SendMessageHook send_{[](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETICON) {
      steps.push_back("WM_SETICON(" + name_of(window) + ", " +
                      (wparam == ICON_SMALL ? "ICON_SMALL"
                       : wparam == ICON_BIG ? "ICON_BIG"
                                            : "?") +
                      ", " + (lparam == 0 ? "no icon" : "an icon") + ")");
    }
    return SendMessageHook::real(window, message, wparam, lparam);
  }};
  ShowWindowHook show_{[](HWND window, int command) {
    steps.push_back("ShowWindow(" + name_of(window) + ", " +
                    (command == SW_SHOW       ? "SW_SHOW"
                     : command == SW_MAXIMIZE ? "SW_MAXIMIZE"
                                              : std::to_string(command)) +
                    ")");
    return ShowWindowHook::real(window, command);
  }};
  OleInitializeHook ole_{[](LPVOID reserved) {
    steps.emplace_back("OleInitialize");
    return OleInitializeHook::real(reserved);
  }};
  RegisterDragDropHook drop_{[](HWND window, LPDROPTARGET target) {
    steps.push_back("RegisterDragDrop(" + name_of(window) + ", " + (target != nullptr ? "a drop target" : "none") +
                    ")");
    return RegisterDragDropHook::real(window, target);
  }};
  SetWindowSubclassHook subclass_{[](HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data) {
    steps.push_back("SetWindowSubclass(" + name_of(window) + ")");
    return SetWindowSubclassHook::real(window, procedure, id, data);
  }};
};

// Creates the window on a thread of its own, as that thread's first, so that
// the once-per-thread COM and OLE set-up is part of what is seen; `then` runs
// on it with the window before the window is given up again.
void on_fresh_window_thread(bool touch_ready, const std::function<void(HWND)>& then) {
  // Capturing by reference is sound because the thread is joined in the same statement. The join
  // also keeps `steps`, which has no lock, in use by one thread at a time.
  std::thread([&] {
    // Has to come before the event loop is made: the toolkit works only on the thread recorded as
    // main, which is now this one.
    mark_main_thread();
    const EventLoop loop = create_event_loop();
    // Kept outside the try block because the window is given up after the recorder has ended.
    HWND window = nullptr;
    try {
      // The event loop already exists, so its own system calls are not recorded. Clearing the
      // steps afterwards drops what an earlier test left.
      const WindowSetUpRecorder recorder(touch_ready);
      steps.clear();
      std::variant<MainWindow, OsError> created =
          create_main_window(loop, WindowAttributes{L"main window set-up", SIZE{640, 480}});
      // Returning here skips `then`, so a test's copy of the steps stays empty and its later
      // checks fail as well.
      if (const OsError* error = std::get_if<OsError>(&created)) {
        ADD_FAILURE() << describe(*error);
        return;
      }
      // The window does not end with `created`, which goes out of scope with the try block. The
      // handle is enough to make another MainWindow from below.
      window = std::get<MainWindow>(created).hwnd();
      // Runs while the recorder is still in place, so calls caused by `then` are added to the
      // steps too.
      then(window);
    } catch (const std::logic_error& missing_import) {
      // A program that no longer calls a function does not import it.
      ADD_FAILURE() << missing_import.what();
      return;
    }
    // Giving the window up only queues its destruction, so the waiting messages must be dispatched
    // before the thread ends.
    give_up_window(MainWindow(window));
    dispatch_waiting();
  }).join();
}

}  // namespace

TEST(MainWindowSetUp, TakesItsStepsInOrderWithTheirArguments) {
  std::vector<std::string> at_creation;
  std::vector<std::string> on_setting_change;
  apps_use_light_theme = 0;
  on_fresh_window_thread(true, [&](HWND window) {
    // Copies the steps and empties the list, so that the second list holds nothing but the answer
    // to the setting change.
    at_creation = steps;
    steps.clear();
    // The user switches to the light app mode.
    apps_use_light_theme = 1;
    // A message sent to a window of the same thread runs its procedure before SendMessageW
    // returns, so the steps are complete on the next line.
    SendMessageW(window, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    on_setting_change = steps;
  });
  // Compared as a whole, so a missing, added or reordered step fails. AppsUseLightTheme is 0
  // during creation, hence "dark".
  const std::vector<std::string> expected = {
      "AllowDarkModeForWindow(window, true)",
      "RegisterTouchWindow(window, TWF_WANTPALM)",
      "DwmSetWindowAttribute(window, 20, dark)",
      "CoInitializeEx(apartment-threaded)",
      "CoCreateInstance(TaskbarList)",
      "ITaskbarList::HrInit",
      "ITaskbarList::AddTab(window)",
      "WM_SETICON(window, ICON_SMALL, no icon)",
      "WM_SETICON(window, ICON_BIG, no icon)",
      "ShowWindow(window, SW_SHOW)",
      "ShowWindow(window, SW_MAXIMIZE)",
      "OleInitialize",
      "RegisterDragDrop(window, a drop target)",
      "SetWindowSubclass(window)",
  };
  EXPECT_EQ(at_creation, expected);
  // The change from 0 to 1 sets the title bar again, now light, and repeats no other part of the
  // set-up.
  EXPECT_EQ(on_setting_change, std::vector<std::string>{"DwmSetWindowAttribute(window, 20, light)"});
}

TEST(MainWindowSetUp, NoTouchRegistrationWithoutAReadyDigitizer) {
  std::vector<std::string> at_creation;
  on_fresh_window_thread(false, [&](HWND) { at_creation = steps; });
  for (const std::string& step : at_creation) {
    EXPECT_EQ(step.find("RegisterTouchWindow"), std::string::npos) << step;
  }
  // Without this, a creation that failed and left no steps would pass the loop above.
  EXPECT_FALSE(at_creation.empty());
}

TEST(MainWindowSetUp, ATouchRegistrationThatFailsIsTheWindowsFailure) {
  std::thread([] {
    mark_main_thread();
    const EventLoop loop = create_event_loop();
    const GetSystemMetricsHook digitizer(
        [](int index) { return index == SM_DIGITIZER ? NID_READY : GetSystemMetricsHook::real(index); });
    const RegisterTouchHook refused(failing_with(FALSE, ERROR_ACCESS_DENIED));
    std::variant<MainWindow, OsError> created =
        create_main_window(loop, WindowAttributes{L"main window touch", SIZE{640, 480}});
    const OsError* error = std::get_if<OsError>(&created);
    ASSERT_NE(error, nullptr) << "the window is not created";
    EXPECT_EQ(error->code, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(FindWindowW(nullptr, L"main window touch"), nullptr) << "the half-made window is gone";
  }).join();
}

// Each thread initialises COM and OLE for itself, once, however many windows
// it makes.
TEST(MainWindowSetUp, InitialisesComAndOleOnceOnEachThread) {
  // The threads run one after the other. If the set-up were done once per process, the second
  // thread's list would be empty.
  for (int thread = 0; thread < 2; ++thread) {
    std::vector<std::string> initialisations;
    std::thread([&] {
      mark_main_thread();
      const EventLoop loop = create_event_loop();
      const WindowSetUpRecorder recorder(false);
      steps.clear();
      for (int window = 0; window < 2; ++window) {
        std::variant<MainWindow, OsError> created =
            create_main_window(loop, WindowAttributes{L"main window set-up", SIZE{640, 480}});
        // A failed assertion leaves only the lambda. The list then stays empty, and the comparison
        // after the join fails too.
        ASSERT_TRUE(std::holds_alternative<MainWindow>(created));
        give_up_window(std::get<MainWindow>(std::move(created)));
      }
      dispatch_waiting();
      for (const std::string& step : steps) {
        // CoInitializeEx is matched by its beginning because its step also carries the model;
        // OleInitialize has no arguments to show.
        if (step.starts_with("CoInitializeEx") || step == "OleInitialize") {
          initialisations.push_back(step);
        }
      }
    }).join();
    EXPECT_EQ(initialisations, (std::vector<std::string>{"CoInitializeEx(apartment-threaded)", "OleInitialize"}))
        << "thread " << thread;
  }
}

// The window is created hidden with the frame's styles and the file-drop
// style, where the system chooses, with the outer size of the inner one
// for those styles and no menu, and without parent or menu.
TEST(MainWindowCreation, GivesTheSystemItsStylesPositionOuterSizeAndNoParentOrMenu) {
  using AdjustHook = Hook<"user32.dll", "AdjustWindowRectEx", decltype(AdjustWindowRectEx)>;
  using CreateWindowHook = Hook<"user32.dll", "CreateWindowExW", decltype(CreateWindowExW)>;
  constexpr DWORD STYLE = 0x04CF0000;     // WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS, not WS_VISIBLE
  constexpr DWORD EX_STYLE = 0x00040110;  // WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES
  std::vector<std::string> adjusted;
  std::vector<std::string> created;
  RECT outer{0, 0, 0, 0};
  std::thread([&] {
    mark_main_thread();
    const EventLoop loop = create_event_loop();
    const AdjustHook adjust([&](LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
      adjusted.push_back("rect " + std::to_string(rect->right - rect->left) + "x" +
                         std::to_string(rect->bottom - rect->top) + ", style " + std::to_string(style) + ", menu " +
                         std::to_string(menu) + ", ex style " + std::to_string(ex_style));
      const BOOL result = AdjustHook::real(rect, style, menu, ex_style);
      outer = *rect;
      return result;
    });
    const CreateWindowHook create([&](DWORD ex_style, LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y,
                                      int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                                      LPVOID parameter) {
      if (title != nullptr && std::wstring_view(title) == L"main window creation") {
        created.push_back("ex style " + std::to_string(ex_style) + ", style " + std::to_string(style) + ", at " +
                          (x == CW_USEDEFAULT && y == CW_USEDEFAULT ? "the system's place" : "a place of its own") +
                          ", " + std::to_string(width) + "x" + std::to_string(height) +
                          (parent != nullptr ? ", a parent" : "") + (menu != nullptr ? ", a menu" : "") +
                          (instance == GetModuleHandleW(nullptr) ? ", the module's instance" : ", another instance"));
      }
      return CreateWindowHook::real(ex_style, class_name, title, style, x, y, width, height, parent, menu, instance,
                                    parameter);
    });
    std::variant<MainWindow, OsError> window =
        create_main_window(loop, WindowAttributes{L"main window creation", SIZE{640, 480}});
    ASSERT_TRUE(std::holds_alternative<MainWindow>(window));
    give_up_window(std::get<MainWindow>(std::move(window)));
    dispatch_waiting();
  }).join();
  if (GetDpiForSystem() != 96) {
    GTEST_SKIP() << "the inner size is scaled at this DPI";
  }
  EXPECT_EQ(adjusted, std::vector<std::string>{"rect 640x480, style " + std::to_string(STYLE) + ", menu 0, ex style " +
                                               std::to_string(EX_STYLE)});
  EXPECT_EQ(created,
            std::vector<std::string>{"ex style " + std::to_string(EX_STYLE) + ", style " + std::to_string(STYLE) +
                                     ", at the system's place, " + std::to_string(outer.right - outer.left) + "x" +
                                     std::to_string(outer.bottom - outer.top) + ", the module's instance"});
}
