// Real windows in the test's own process, on the virtual display.
#include <gtest/gtest.h>

#include <cmath>

#include "base/fatal_stop.h"
#include "support/windows/test_window.h"
#include "unit/event_recorder.h"
#include "window/toolkit/dark_mode.h"
#include "window/toolkit/event_loop.h"
#include "window/toolkit/main_window.h"

namespace {

// The toolkit refuses any thread but the one recorded as main.
EventLoop main_thread_event_loop() {
  // Recorded anew on each call, before the loop is made, because create_event_loop must run on the
  // main thread.
  mark_main_thread();
  return create_event_loop();
}

// Gives each test a fresh event loop and one real window. The loop is made with the fixture
// object, before SetUp creates the window on it. The tests work with the bare handle, which stays
// valid after the MainWindow that SetUp received is gone.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::variant<MainWindow, OsError> created =
        create_main_window(loop_, WindowAttributes{L"main window test", SIZE{640, 480}});
    // A fatal failure here makes googletest skip the test's body. TearDown still runs, with a null
    // handle that IsWindow rejects.
    if (const OsError* error = std::get_if<OsError>(&created)) {
      FAIL() << describe(*error);
    }
    window_ = std::get<MainWindow>(created).hwnd();
  }

  void TearDown() override {
    // A test may have destroyed the window itself, and then there is nothing left to give up.
    if (IsWindow(window_)) {
      give_up_window(MainWindow(window_));
      dispatch_waiting();
    }
  }

  // Delivers the window's events to a recorder from now on.
  std::shared_ptr<EventLog> record_events(RecordingHandler::Answer answer = always_wait) {
    // Shared between the handler and the test, so either may let go first. Events from before this
    // call, such as those of the creation, are not in it.
    auto log = std::make_shared<EventLog>();
    loop_.events()->start(make_event_handler(RecordingHandler(log, answer)));
    return log;
  }

  EventLoop loop_ = main_thread_event_loop();
  HWND window_ = nullptr;
};

// Copies the events of one kind in the order they came, so back() is the latest.
template <typename Kind>
std::vector<Kind> events_of(const EventLog& log) {
  std::vector<Kind> found;
  for (const Event& event : log.events) {
    if (const auto* kind = std::get_if<Kind>(&event)) {
      found.push_back(*kind);
    }
  }
  return found;
}

}  // namespace

TEST_F(MainWindowTest, IsOfAClassWithoutIconCursorBrushOrMenu) {
  wchar_t class_name[64] = {};
  GetClassNameW(window_, class_name, 64);
  EXPECT_STREQ(class_name, L"LumatroveWindow");
  // The style is compared as a whole, so an additional class style fails as well.
  EXPECT_EQ(GetClassLongPtrW(window_, GCL_STYLE), static_cast<ULONG_PTR>(CS_HREDRAW | CS_VREDRAW | CS_OWNDC));
  EXPECT_EQ(GetClassLongPtrW(window_, GCLP_HICON), 0u);
  EXPECT_EQ(GetClassLongPtrW(window_, GCLP_HICONSM), 0u);
  EXPECT_EQ(GetClassLongPtrW(window_, GCLP_HCURSOR), 0u);
  EXPECT_EQ(GetClassLongPtrW(window_, GCLP_HBRBACKGROUND), 0u);
  EXPECT_EQ(GetClassLongPtrW(window_, GCLP_MENUNAME), 0u);
  EXPECT_EQ(GetMenu(window_), nullptr);
  EXPECT_EQ(GetParent(window_), nullptr);
  EXPECT_EQ(GetWindow(window_, GW_OWNER), nullptr);
}

TEST_F(MainWindowTest, TheEventLoopsHiddenWindowIsMessageOnlyOfAPlainClass) {
  const std::optional<WNDCLASSEXW> loop_class = registered_class(L"LumatroveEventLoop");
  ASSERT_TRUE(loop_class);
  EXPECT_EQ(loop_class->style, 0u);
  EXPECT_EQ(loop_class->lpfnWndProc, system_default_window_procedure());
  EXPECT_EQ(loop_class->hIcon, nullptr);
  EXPECT_EQ(loop_class->hCursor, nullptr);
  EXPECT_EQ(loop_class->hbrBackground, nullptr);
  EXPECT_EQ(loop_class->lpszMenuName, nullptr);
  // Message-only windows are found only under HWND_MESSAGE; a search among the top-level windows
  // would miss this one.
  const HWND hidden = FindWindowExW(HWND_MESSAGE, nullptr, L"LumatroveEventLoop", nullptr);
  ASSERT_NE(hidden, nullptr) << "a message-only window";
  EXPECT_EQ(GetWindowThreadProcessId(hidden, nullptr), GetCurrentThreadId());
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(hidden, GWL_STYLE)) & WS_VISIBLE, 0u);
}

TEST_F(MainWindowTest, IsShownMaximizedAtOnceAndRestoresToItsCreationSize) {
  // WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_VISIBLE | WS_MAXIMIZE
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), 0x15CF0000u);
  // WS_EX_APPWINDOW | WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)), 0x00040110u);
  EXPECT_TRUE(IsZoomed(window_));
  EXPECT_EQ(GetActiveWindow(), window_);
  // The window starts maximized, so its creation size can be measured only after restoring it.
  ShowWindow(window_, SW_RESTORE);
  RECT client{};
  ASSERT_TRUE(GetClientRect(window_, &client));
  // The requested size is the client area in units of 1/96 inch. At 144 DPI the scale is 1.5, so
  // 640 by 480 becomes 960 by 720 pixels.
  const double scale = static_cast<double>(GetDpiForWindow(window_)) / 96.0;
  EXPECT_EQ(client.right, std::lround(640 * scale));
  EXPECT_EQ(client.bottom, std::lround(480 * scale));
}

TEST_F(MainWindowTest, ACloseRequestBecomesAnEventAndLeavesTheWindow) {
  const std::shared_ptr<EventLog> log = record_events();
  SendMessageW(window_, WM_CLOSE, 0, 0);
  // Default handling of SC_CLOSE sends WM_CLOSE, so the system menu's way of closing gives the
  // second event.
  SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
  const std::vector<CloseRequested> closes = events_of<CloseRequested>(*log);
  ASSERT_EQ(closes.size(), 2u);
  EXPECT_EQ(closes[0].window, window_);
  // Default handling of WM_CLOSE would have destroyed the window. It must be left to whoever
  // receives the event.
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_TRUE(IsWindowVisible(window_));
}

TEST_F(MainWindowTest, ItsActivityBecomesEvents) {
  const std::shared_ptr<EventLog> log = record_events();
  ShowWindow(window_, SW_RESTORE);
  // 500 by 400 is the outer size, frame included, so the expected client size is read back from
  // the window. Restoring may have caused a resize event of its own, hence the check of the last
  // one.
  SetWindowPos(window_, nullptr, 10, 20, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client{};
  GetClientRect(window_, &client);
  const std::vector<WindowResized> resizes = events_of<WindowResized>(*log);
  ASSERT_FALSE(resizes.empty());
  EXPECT_EQ(resizes.back().client_size.cx, client.right);
  EXPECT_EQ(resizes.back().client_size.cy, client.bottom);
  EXPECT_FALSE(events_of<WindowMoved>(*log).empty());

  // The focus is taken away first, because setting it to the window that already has it sends no
  // message.
  SetFocus(nullptr);
  SetFocus(window_);
  const std::vector<FocusChanged> focus = events_of<FocusChanged>(*log);
  ASSERT_FALSE(focus.empty());
  EXPECT_TRUE(focus.back().focused);

  // Sent straight to the window procedure, past the queue. No TranslateMessage adds a WM_CHAR, so
  // one key press is exactly one keyboard event.
  SendMessageW(window_, WM_KEYDOWN, 'A', 1);
  SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 4));
  EXPECT_EQ(events_of<KeyboardInput>(*log).size(), 1u);
  EXPECT_EQ(events_of<MouseInput>(*log).size(), 1u);
}

TEST_F(MainWindowTest, GivingItUpOnlyQueuesItsDestruction) {
  const std::shared_ptr<EventLog> log = record_events();
  give_up_window(MainWindow(window_));
  EXPECT_TRUE(IsWindow(window_)) << "nothing happens until the thread handles its messages";
  dispatch_waiting();
  EXPECT_FALSE(IsWindow(window_));
  // The recorder is still attached while the queue is handled, and must see the destruction once,
  // not once per message involved.
  const std::vector<WindowDestroyed> destroyed = events_of<WindowDestroyed>(*log);
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed[0].window, window_);
}

TEST_F(MainWindowTest, TheTitleBarPropertyIsSetAndRemoved) {
  // The mechanism of builds before 17763, which any window can carry.
  set_title_bar_theme(window_, TitleBarThemeMethod::WindowProperty, true);
  // The property's value is the number 1 stored as a handle, not a pointer to anything.
  EXPECT_EQ(GetPropW(window_, L"UseImmersiveDarkModeColors"), reinterpret_cast<HANDLE>(1));
  set_title_bar_theme(window_, TitleBarThemeMethod::WindowProperty, false);
  EXPECT_EQ(GetPropW(window_, L"UseImmersiveDarkModeColors"), nullptr);
  // Set again so that forgetting it has something to remove.
  set_title_bar_theme(window_, TitleBarThemeMethod::WindowProperty, true);
  forget_title_bar_theme(window_);
  EXPECT_EQ(GetPropW(window_, L"UseImmersiveDarkModeColors"), nullptr);
}

TEST(EventLoopSetUp, MakesTheProcessDpiAwarePerMonitor) {
  const EventLoop loop = main_thread_event_loop();
  // Read from the thread, which takes the process's awareness unless it has been given its own.
  EXPECT_EQ(GetAwarenessFromDpiAwarenessContext(GetThreadDpiAwarenessContext()), DPI_AWARENESS_PER_MONITOR_AWARE);
}

TEST(EventLoopSetUp, ItsHiddenWindowIsMessageOnlyAndCanBeDestroyedBeforeTheLoopRuns) {
  EventLoop loop = main_thread_event_loop();
  const HWND hidden = loop.hidden_window();
  ASSERT_TRUE(IsWindow(hidden));
  EXPECT_FALSE(IsWindowVisible(hidden));
  HWND message_only = FindWindowExW(HWND_MESSAGE, nullptr, L"LumatroveEventLoop", nullptr);
  // Other event loops in this process may have windows of the same class, so the search goes on
  // from each match until it reaches this loop's window or runs out.
  while (message_only != nullptr && message_only != hidden) {
    message_only = FindWindowExW(HWND_MESSAGE, message_only, L"LumatroveEventLoop", nullptr);
  }
  EXPECT_EQ(message_only, hidden);
  loop.destroy_hidden_window();
  // Gone at once, without dispatching messages, unlike a main window that is given up.
  EXPECT_FALSE(IsWindow(hidden));
}
