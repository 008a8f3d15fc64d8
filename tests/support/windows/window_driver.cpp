/*
 * Finds, inspects and drives windows of another process through window messages, and reads or
 * changes the system state around them. A test usually gets a window from find_top_level_window
 * and passes it to the other functions. The functions that change a window's state send a system
 * command with send_and_wait and then poll with wait_until, since a handled message alone does not
 * prove that the state has changed. Each wait has a time limit, so a stuck window gives a failed
 * result.
 */
#include "support/windows/window_driver.h"

#include <tlhelp32.h>

#include <cstdio>
#include <string>

#include "base/system_function.h"
#include "base/unique_handle.h"

namespace {

constexpr DWORD POLL_MS = 50;
constexpr UINT SEND_TIMEOUT_MS = 10000;
constexpr const wchar_t* DESKTOP_KEY = L"Control Panel\\Desktop";
constexpr const wchar_t* LOG_PIXELS = L"LogPixels";

// Carries the wanted process and title into the EnumWindows callback and the match back out. The
// title is only a view, so the caller's text must live until the search ends.
struct WindowSearch {
  DWORD process_id;
  std::wstring_view title;
  HWND found;
};

std::wstring window_title(HWND window) {
  // The buffer has room for 255 characters and the ending null, so a longer title is cut and will
  // not equal its full text. A failed call gives 0 and so an empty title.
  std::wstring title(256, L'\0');
  title.resize(static_cast<size_t>(GetWindowTextW(window, title.data(), static_cast<int>(title.size()))));
  return title;
}

BOOL CALLBACK match_window(HWND window, LPARAM search_address) {
  auto* search = reinterpret_cast<WindowSearch*>(search_address);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process_id && window_title(window) == search->title) {
    search->found = window;
    // FALSE ends the enumeration, so the first match is kept.
    return FALSE;
  }
  return TRUE;
}

HICON window_icon(HWND window, WPARAM which) {
  DWORD_PTR icon = 0;
  // The icon stays null when the window gives none or the call fails. Unlike send_and_wait, this
  // gives up at once on a window that the system regards as hung.
  SendMessageTimeoutW(window, WM_GETICON, which, 0, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &icon);
  return reinterpret_cast<HICON>(icon);
}

std::optional<DWORD> read_log_pixels() {
  DWORD value = 0;
  DWORD size = sizeof value;
  // The type filter makes a value that is not a DWORD fail like a missing one; both give none.
  if (RegGetValueW(HKEY_CURRENT_USER, DESKTOP_KEY, LOG_PIXELS, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return value;
}

bool write_log_pixels(DWORD value) {
  return RegSetKeyValueW(HKEY_CURRENT_USER, DESKTOP_KEY, LOG_PIXELS, REG_DWORD, &value, sizeof value) == ERROR_SUCCESS;
}

}  // namespace

void make_driver_dpi_aware() {
  using SetContextFunction = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  // The function is looked up at run time because older Windows versions lack it; there the
  // process keeps the awareness it has.
  if (const auto set_context = loaded_system_function<SetContextFunction>("user32", "SetProcessDpiAwarenessContext")) {
    // A Windows version that knows only the first per-monitor mode refuses V2, so that mode is
    // tried next.
    if (!set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
      set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    }
  }
}

HWND find_top_level_window(DWORD process_id, std::wstring_view title, DWORD timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + timeout_ms;
  // The windows are looked through before the time is checked, so even a timeout of 0 makes one
  // attempt.
  do {
    WindowSearch search{process_id, title, nullptr};
    EnumWindows(match_window, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) {
      return search.found;
    }
    Sleep(POLL_MS);
  } while (GetTickCount64() < deadline);
  return nullptr;
}

WindowFacts read_window_facts(HWND window) {
  WindowFacts facts;
  facts.style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  facts.ex_style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  facts.visible = IsWindowVisible(window) != FALSE;
  facts.maximized = IsZoomed(window) != FALSE;
  facts.foreground = GetForegroundWindow() == window;
  facts.small_icon = window_icon(window, ICON_SMALL);
  facts.big_icon = window_icon(window, ICON_BIG);
  facts.title = window_title(window);
  return facts;
}

bool wait_until_shown_maximized(HWND window, DWORD timeout_ms) {
  return wait_until([window] { return IsWindowVisible(window) && IsZoomed(window); }, timeout_ms);
}

std::optional<SIZE> restored_client_size(HWND window, DWORD timeout_ms) {
  // The size is read only after the window has left the maximized state; read earlier, it could
  // still be the maximized one.
  if (!send_and_wait(window, WM_SYSCOMMAND, SC_RESTORE) ||
      !wait_until([window] { return !IsZoomed(window); }, timeout_ms)) {
    return std::nullopt;
  }
  RECT client{};
  if (!GetClientRect(window, &client)) {
    return std::nullopt;
  }
  return SIZE{client.right - client.left, client.bottom - client.top};
}

bool minimize_and_wait(HWND window, DWORD timeout_ms) {
  return send_and_wait(window, WM_SYSCOMMAND, SC_MINIMIZE) &&
         wait_until([window] { return IsIconic(window) != FALSE; }, timeout_ms);
}

// A window that was maximized before it was minimized comes back maximized, so only the minimized
// state is waited for.
bool restore_from_minimized(HWND window, DWORD timeout_ms) {
  return send_and_wait(window, WM_SYSCOMMAND, SC_RESTORE) &&
         wait_until([window] { return IsIconic(window) == FALSE; }, timeout_ms);
}

bool send_and_wait(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR result = 0;
  // A window whose thread is slow under load is waited for up to the
  // timeout, not given up on as hung.
  if (SendMessageTimeoutW(window, message, wparam, lparam, SMTO_NORMAL, SEND_TIMEOUT_MS, &result) != 0) {
    return true;
  }
  // The test sees only that it failed; the reason goes to its output.
  const DWORD error = GetLastError();
  std::fprintf(stderr, "send_and_wait: message 0x%04X to window %p failed: error %lu, the window %s\n", message,
               static_cast<void*>(window), static_cast<unsigned long>(error),
               IsWindow(window) ? "still there" : "gone");
  return false;
}

bool post_quit_to_window_thread(HWND window) {
  // The thread is 0 when the window no longer exists, and nothing is posted then. A message posted
  // to a thread belongs to no window, so WM_QUIT ends the message loop without passing through the
  // window procedure.
  const DWORD thread_id = GetWindowThreadProcessId(window, nullptr);
  return thread_id != 0 && PostThreadMessageW(thread_id, WM_QUIT, 0, 0) != FALSE;
}

std::vector<DWORD> child_process_ids(DWORD parent_id) {
  std::vector<DWORD> children;
  // The snapshot shows one moment: a child that starts afterwards is not in it. If it cannot be
  // taken or read, the list is empty, the same as for a process without children.
  const UniqueFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless the structure's size is set first.
  entry.dwSize = sizeof entry;
  if (!snapshot || !Process32FirstW(snapshot.get(), &entry)) {
    return children;
  }
  do {
    if (entry.th32ParentProcessID == parent_id) {
      children.push_back(entry.th32ProcessID);
    }
  } while (Process32NextW(snapshot.get(), &entry));
  return children;
}

// The earlier value is read in the initializer list, before the body overwrites it. Nothing is
// thrown when the write fails, so a test has to ask applied().
LogPixelsOverride::LogPixelsOverride(DWORD dpi) : previous_(read_log_pixels()) { applied_ = write_log_pixels(dpi); }

LogPixelsOverride::~LogPixelsOverride() {
  // Without an earlier value the entry is deleted, so that it is missing again and not left at the
  // test's DPI.
  if (previous_) {
    write_log_pixels(*previous_);
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, DESKTOP_KEY, LOG_PIXELS);
  }
}
