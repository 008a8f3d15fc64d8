/*
 * Plays a web view as a child window of the host's window. With a page engine, navigation, scripts
 * and viewport changes go to the engine, which reports messages, titles and frames back through
 * EnginePageEvents; without an engine page, a navigation fetches the document on a separate thread
 * and shows its title. Page events and completions are queued on the thread's message queue, so a
 * host's handler runs when that thread dispatches messages and not inside the call that caused it.
 * The window's destruction ends the page: it closes the engine's page and drops the registered
 * handlers.
 */
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/co_task_mem_string.h"
#include "base/text.h"
#include "page_engine.h"
#include "page_fetch.h"
#include "standin.h"
#include "standin_object.h"
#include "switches.h"

namespace {

constexpr std::string_view ADD_SCRIPT = "AddScriptToExecuteOnDocumentCreated";

// Registered event handlers by token.
template <typename Handler>
class EventHandlers {
 public:
  // The call is traced before its arguments are checked, so an injected failure wins over
  // E_INVALIDARG and a bad call still shows in the trace.
  HRESULT add(std::string_view call, Handler* handler, EventRegistrationToken* token) {
    if (const HRESULT result = traced_call(call); FAILED(result)) {
      return result;
    }
    if (handler == nullptr || token == nullptr) {
      return E_INVALIDARG;
    }
    // Tokens count up from 1 and are not reused after a removal. The same handler added twice gets
    // two tokens and is invoked twice for an event, in order of registration, since the map is
    // sorted by token.
    token->value = next_token_++;
    handlers_.emplace(token->value, UniqueComPtr<Handler>::share(handler));
    return S_OK;
  }
  HRESULT remove(std::string_view call, EventRegistrationToken token) {
    trace(std::string(call) + " " + std::to_string(token.value));
    // Erasing a token that is not registered does nothing, so removing twice also answers S_OK.
    handlers_.erase(token.value);
    return S_OK;
  }
  // References of their own, so that a handler may remove itself.
  std::vector<UniqueComPtr<Handler>> current() const {
    std::vector<UniqueComPtr<Handler>> handlers;
    for (const auto& [token, handler] : handlers_) {
      handlers.push_back(handler.share());
    }
    return handlers;
  }
  [[nodiscard]] size_t count() const { return handlers_.size(); }
  void clear() { handlers_.clear(); }

 private:
  std::map<INT64, UniqueComPtr<Handler>> handlers_;
  INT64 next_token_ = 1;
};

// Navigate refuses what is no absolute URL (no scheme before a colon).
bool is_absolute_url(std::wstring_view url) {
  // Only the part before the first colon is judged: "about:blank" passes, while ":x" (empty
  // scheme), "index.html" (no colon) and "a/b:c" (a slash before the colon) do not.
  const size_t colon = url.find(L':');
  if (colon == 0 || colon == std::wstring_view::npos) {
    return false;
  }
  for (const wchar_t c : url.substr(0, colon)) {
    if (!iswalnum(c) && c != L'+' && c != L'-' && c != L'.') {
      return false;
    }
  }
  return true;
}

class WebView;
LRESULT CALLBACK page_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

HWND create_page_window(HWND parent, WebView* web_view) {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = page_window_proc;
  window_class.hInstance = standin_module();
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.lpszClassName = STANDIN_PAGE_CLASS;
  // The class needs registering once per process; for later web views the call fails because the
  // class exists, and the window is created from the existing one. The result is therefore not
  // looked at.
  RegisterClassExW(&window_class);
  RECT client{};
  GetClientRect(parent, &client);
  // The web view travels as the creation parameter, which page_window_proc stores at WM_NCCREATE.
  return CreateWindowExW(0, STANDIN_PAGE_CLASS, L"about:blank", WS_CHILD | WS_VISIBLE, 0, 0, client.right,
                         client.bottom, parent, nullptr, standin_module(), web_view);
}

// A page of the engine as big as `parent`'s client area; none without one.
int open_engine_page(PageEngine* engine, EnginePageEvents* events, HWND parent) {
  RECT client{};
  GetClientRect(parent, &client);
  return engine == nullptr ? 0 : engine->open_page(events, client.right, client.bottom);
}

// Members are initialised in the order they are declared, and the constructor relies on it: the
// page is opened through engine_, and the settings callback captures engine_page_ by value.
class WebView final : public StandInObject<ICoreWebView2>, public EnginePageEvents {
 public:
  WebView(HWND parent, std::shared_ptr<PageEngine> engine)
      : engine_(std::move(engine)),
        engine_page_(open_engine_page(engine_.get(), this, parent)),
        settings_(make_settings([engine = std::weak_ptr<PageEngine>(engine_), page = engine_page_](
                                    BOOL scripts, const std::wstring& user_agent) {
          if (const auto shown_by = engine.lock()) {
            shown_by->set_scripts_enabled(page, scripts != FALSE);
            shown_by->set_user_agent(page, user_agent);
          }
        })),
        page_window_(create_page_window(parent, this)) {}
  ~WebView() override {
    close();
    trace("released WebView");
  }
  WebView(const WebView&) = delete;
  WebView& operator=(const WebView&) = delete;

  HWND page_window() const { return page_window_; }
  const std::wstring& url() const { return url_; }
  // The loaded document's title; empty until it has arrived.
  const std::wstring& title() const { return title_; }

  // Safe to repeat: a second call finds the page number 0 and the window null. DestroyWindow sends
  // WM_NCDESTROY before it returns, so page_window_destroyed has already run by then, and it must
  // be called on the thread that created the window.
  void close() {
    close_engine_page();
    if (page_window_ != nullptr) {
      DestroyWindow(page_window_);
    }
  }
  // The page goes with its window (the controller's Close, or the parent
  // window destroyed): the engine's page, and the handlers with it.
  void page_window_destroyed() {
    // Cleared first, so that whatever the following steps set off finds no window to repaint or
    // destroy.
    page_window_ = nullptr;
    close_engine_page();
    release_handlers();
  }
  // The page window's size or visibility changed: so does the engine's
  // viewport.
  void page_window_changed(bool visible) {
    RECT client{};
    if (engine_page_ != 0 && GetClientRect(page_window_, &client)) {
      engine_->set_viewport(engine_page_, client.right, client.bottom, visible);
    }
  }
  // The engine's latest rendering of the page; empty until one came.
  HBITMAP frame() const { return frame_.get(); }

  void engine_message(std::wstring json) override { page_posts_message(std::move(json)); }
  void engine_loaded(std::wstring title) override {
    trace("navigation " + traced_text(url_.c_str()) + " loaded " + traced_text(title.c_str()));
    // This title replaces the URL in the caption, which is painted only while there is no frame.
    title_ = std::move(title);
  }
  void engine_frame(UniqueBitmap frame) override {
    BITMAP size{};
    GetObjectW(frame.get(), sizeof size, &size);
    trace("frame " + std::to_string(size.bmWidth) + " " + std::to_string(size.bmHeight));
    frame_ = std::move(frame);
    if (page_window_ != nullptr) {
      InvalidateRect(page_window_, nullptr, FALSE);
    }
  }
  void engine_closed() override {
    // The engine has already ended the page, so its number is dropped here and close_engine_page
    // will not close it again. The host then learns of it as of a window.close().
    engine_page_ = 0;
    page_closes_window();
  }
  void engine_failed(std::string what) override { trace("engine failed " + what); }

  // The page posted a message: each handler learns of it, on the creating
  // thread.
  void page_posts_message(std::wstring json) {
    trace("page postMessage " + traced_text(json.c_str()));
    // A page event that cannot be queued is traced and lost, as the page
    // has no caller to tell.
    static_cast<void>(deliver_later([self = share(), json = std::move(json)] {
      for (const auto& handler : self->message_handlers_.current()) {
        trace("event WebMessageReceived");
        // Each handler gets an arguments object of its own, released after Invoke unless the
        // handler took a reference. The source is the URL at delivery, which a Navigate in between
        // may have changed.
        handler->Invoke(self.get(), make_web_message_args(self->url_, json).get());
      }
    }));
  }

  // The page called window.close().
  void page_closes_window() {
    trace("page window.close()");
    static_cast<void>(deliver_later([self = share()] {
      for (const auto& handler : self->close_handlers_.current()) {
        trace("event WindowCloseRequested");
        handler->Invoke(self.get(), nullptr);
      }
    }));
  }

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override {
    RETURN_IF_REFUSED(guard_);
    return hand_out("get_Settings", settings, [&] { return settings_.share(); });
  }
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* uri) override {
    RETURN_IF_REFUSED(guard_);
    return get_text(url_, uri);
  }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override {
    RETURN_IF_REFUSED(guard_);
    if (const HRESULT result = traced_call("Navigate", traced_text(uri)); FAILED(result)) {
      return result;
    }
    // A refused URL leaves the previous URL, title and page as they were, since nothing is stored
    // before this check.
    if (uri == nullptr || !is_absolute_url(uri)) {
      return E_INVALIDARG;
    }
    url_ = uri;
    // The old title would otherwise stand in the caption for the new page; empty, it makes
    // paint_caption show the URL.
    title_.clear();
    if (page_window_ != nullptr) {
      SetWindowTextW(page_window_, url_.c_str());
      InvalidateRect(page_window_, nullptr, TRUE);
    }
    // The number is 0 without an engine and also after the engine's page has closed; both cases
    // fall back to the plain fetch.
    if (engine_page_ != 0) {
      engine_->navigate(engine_page_, url_);
    } else {
      load_page();
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* completed) override {
    RETURN_IF_REFUSED(guard_);
    if (const HRESULT result = traced_call(ADD_SCRIPT, traced_text(javaScript)); FAILED(result)) {
      return result;
    }
    UniqueComPtr<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> handler;
    // The checks run in a fixed order: injected failure, then handler, then script. A call with
    // both a null handler and a null script is thus answered for its handler.
    if (const HRESULT usable = usable_handler(completed, handler); FAILED(usable)) {
      return usable;
    }
    if (javaScript == nullptr) {
      return E_INVALIDARG;
    }
    if (engine_page_ != 0) {
      engine_->add_script(engine_page_, javaScript);
    }
    // Ids are the decimal texts "1", "2" and so on for each web view, and are given out with or
    // without an engine.
    const std::wstring id = std::to_wstring(++scripts_);
    return deliver_later([id, handler = std::move(handler)] {
      // The completion's failure is looked up at delivery, apart from the one for the call itself:
      // the call can return S_OK and its handler still receive an error, with a null id.
      const HRESULT error = injected_failure(std::string(ADD_SCRIPT) + ":completion").value_or(S_OK);
      trace("complete " + std::string(ADD_SCRIPT) + " " + traced_result(error));
      // The close request has to go out before Invoke, so that the handler runs in a host that has
      // already been asked to close.
      close_with_completion(ADD_SCRIPT);
      handler->Invoke(error, SUCCEEDED(error) ? id.c_str() : nullptr);
    });
  }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    RETURN_IF_REFUSED(guard_);
    return message_handlers_.add("add_WebMessageReceived", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken token) override {
    RETURN_IF_REFUSED(guard_);
    return message_handlers_.remove("remove_WebMessageReceived", token);
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    RETURN_IF_REFUSED(guard_);
    return close_handlers_.add("add_WindowCloseRequested", handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken token) override {
    RETURN_IF_REFUSED(guard_);
    return close_handlers_.remove("remove_WindowCloseRequested", token);
  }

 private:
  UniqueComPtr<WebView> share() {
    // The pointer takes over a reference without adding one, so the count is raised first; without
    // that, its release would take away a reference someone else holds.
    AddRef();
    return UniqueComPtr<WebView>(this);
  }

  // Loads the page of the current URL as the runtime does, off the caller's
  // stack: the request runs on a thread of its own and its result comes
  // back through this thread's message queue, where it is traced and, for
  // the latest navigation, shown.
  void load_page() {
    // Numbers the navigations so that a late result can be told from the current one. If A gets 1
    // and B gets 2 before A arrives, A is traced but its title is ignored, because 2 is not 1.
    const unsigned navigation = ++navigations_;
    // Shared by the fetching thread, which fills it, and the arrival, which reads it. No lock is
    // needed, as the arrival is posted only after the result is written.
    auto fetch = std::make_shared<PageFetch>();
    // Built here and not on the fetching thread, so that the web view's reference is taken on its
    // own thread; the other thread only passes the delivery along.
    std::unique_ptr<Delivery> arrival = make_delivery([self = share(), url = url_, fetch, navigation] {
      trace(traced_fetch(url, *fetch));
      if (self->navigations_ == navigation && fetch->status != 0) {
        self->title_ = wide_from_utf8(fetch->title);
        if (self->page_window_ != nullptr) {
          InvalidateRect(self->page_window_, nullptr, TRUE);
        }
      }
    });
    // The captures are evaluated on the calling thread, which makes the delivery window this
    // thread's own; asked for inside the new thread, it would be that thread's. The thread is
    // detached and works on its own copies, so it needs no web view to join it.
    std::thread([window = this_threads_delivery_window(), url = url_, fetch, arrival = std::move(arrival)]() mutable {
      *fetch = fetch_page(url);
      if (FAILED(post_delivery_to(window, std::move(arrival)))) {
        // Undeliverable (traced): the web view it holds belongs to the
        // creating thread, so it is not released here.
        static_cast<void>(arrival.release());
      }
    }).detach();
  }

  void release_handlers() {
    // Counted before the maps are emptied, as the trace line reports how many were let go.
    const size_t count = message_handlers_.count() + close_handlers_.count();
    message_handlers_.clear();
    close_handlers_.clear();
    trace("released handlers " + std::to_string(count));
  }

  void close_engine_page() {
    if (engine_page_ != 0) {
      // The number is set to 0 before the engine is called, so a call back into this object during
      // the close finds no page to close again.
      engine_->close_page(std::exchange(engine_page_, 0));
    }
  }

  std::shared_ptr<PageEngine> engine_;
  int engine_page_;  // 0: no page of the engine (any more)
  UniqueComPtr<ICoreWebView2Settings> settings_;
  HWND page_window_;
  UniqueBitmap frame_;
  std::wstring url_;
  std::wstring title_;
  unsigned navigations_ = 0;
  unsigned scripts_ = 0;
  EventHandlers<ICoreWebView2WebMessageReceivedEventHandler> message_handlers_;
  EventHandlers<ICoreWebView2WindowCloseRequestedEventHandler> close_handlers_;
};

// The engine's rendering of the page, from the window's top left corner.
void paint_frame(HDC dc, const RECT& client, HBITMAP frame) {
  // The bitmap must be selected into a memory DC to be copied from. The previous object is put
  // back before that DC is deleted, which leaves the web view's bitmap free for the next paint.
  const UniqueAny<HDC, &DeleteDC, 0> frame_dc(CreateCompatibleDC(dc));
  const HGDIOBJ previous = SelectObject(frame_dc.get(), frame);
  BitBlt(dc, 0, 0, client.right, client.bottom, frame_dc.get(), 0, 0, SRCCOPY);
  SelectObject(frame_dc.get(), previous);
}

// The stand-in's own page: its name, and the document's title once it has
// loaded, the URL until then.
void paint_caption(HDC dc, const RECT& client, const WebView* web_view) {
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const std::wstring shown =
      web_view == nullptr ? std::wstring() : (web_view->title().empty() ? web_view->url() : web_view->title());
  const std::wstring text = L"Stand-in web view\n\n" + shown;
  RECT area = client;
  // Starts the text a third of the way down: in a client area 300 pixels high, at 100.
  area.top += (client.bottom - client.top) / 3;
  // DT_NOPREFIX keeps an ampersand in a URL or title from being read as an underline mark.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}

void paint_page(HWND window, const WebView* web_view) {
  PAINTSTRUCT paint;
  const HDC dc = BeginPaint(window, &paint);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  if (web_view != nullptr && web_view->frame() != nullptr) {
    paint_frame(dc, client, web_view->frame());
  } else {
    paint_caption(dc, client, web_view);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK page_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null until WM_NCCREATE has stored the pointer, and messages can come earlier than that, hence
  // the null checks below.
  auto* web_view = reinterpret_cast<WebView*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams));
      break;
    case WM_PAINT:
      paint_page(window, web_view);
      return 0;
    case WM_SIZE:
      if (web_view != nullptr) {
        // WM_SIZE does not say whether the window is visible, so the style is read. WM_SHOWWINDOW
        // comes before the style changes, so there wparam has to be used instead.
        web_view->page_window_changed((GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0);
      }
      break;
    case WM_SHOWWINDOW:
      if (web_view != nullptr) {
        web_view->page_window_changed(wparam != FALSE);
      }
      break;
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (web_view == nullptr) {
        return FALSE;
      }
      if (data->dwData == STANDIN_PAGE_POSTS_MESSAGE) {
        // The sender's memory is valid only while this message is handled, so the text is copied.
        // cbData counts bytes: 10 bytes are 5 UTF-16 units, and no terminator is expected.
        web_view->page_posts_message(
            std::wstring(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t)));
        // TRUE tells the driver that the page took the request; the host's handlers run later,
        // from the queue.
        return TRUE;
      }
      if (data->dwData == STANDIN_PAGE_CLOSES_WINDOW) {
        web_view->page_closes_window();
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY:
      if (web_view != nullptr) {
        // WM_NCDESTROY is the window's last message and comes whether close or the parent's
        // destruction ended it, so the clean-up has this one place.
        web_view->page_window_destroyed();
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

UniqueComPtr<ICoreWebView2> make_web_view(HWND parent, std::shared_ptr<PageEngine> engine) {
  return UniqueComPtr<ICoreWebView2>(new WebView(parent, std::move(engine)));
}

// The cast is unchecked: the pointer must come from make_web_view. The same holds for close_page.
HWND page_window_of(ICoreWebView2* web_view) { return static_cast<WebView*>(web_view)->page_window(); }

void close_page(ICoreWebView2* web_view) { static_cast<WebView*>(web_view)->close(); }
