/*
 * Turns two web view events into host actions: a posted message becomes a call of a plain
 * function, and a page's close request destroys the host window. Both factories return the handler
 * in an owning pointer, and the runtime takes a reference of its own when the handler is
 * registered.
 */
#include "window/web_view/web_view_handlers.h"

#include "base/co_task_mem_string.h"

namespace {

class WebMessageHandler final : public ComImplementation<ICoreWebView2WebMessageReceivedEventHandler> {
 public:
  explicit WebMessageHandler(PageMessageHandler handler) : handler_(handler) {}

  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) override {
    if (args == nullptr) {
      return E_INVALIDARG;
    }
    CoTaskMemString source;
    HRESULT result = args->get_Source(source.put());
    if (FAILED(result)) {
      return result;
    }
    CoTaskMemString message;
    // Tried first, because the JSON text of a string keeps its quotes: hello would arrive as
    // "hello".
    if (FAILED(args->TryGetWebMessageAsString(message.put()))) {
      // Not a string: the message as JSON text.
      result = args->get_WebMessageAsJson(message.put());
      if (FAILED(result)) {
        return result;
      }
    }
    // Both strings are freed on return, so the handler must copy whatever it wants to keep.
    handler_(text_of(source), text_of(message));
    return S_OK;
  }

 private:
  PageMessageHandler handler_;
};

class WindowCloseHandler final : public ComImplementation<ICoreWebView2WindowCloseRequestedEventHandler> {
 public:
  explicit WindowCloseHandler(HWND host_window) : host_window_(host_window) {}

  HRESULT STDMETHODCALLTYPE Invoke(ICoreWebView2*, IUnknown*) override {
    // DestroyWindow works only on the thread that created the window.
    static_cast<void>(DestroyWindow(host_window_));
    return S_OK;
  }

 private:
  HWND host_window_;
};

}  // namespace

void discard_page_message(std::wstring_view, std::wstring_view) {}

UniqueComPtr<ICoreWebView2WebMessageReceivedEventHandler> make_web_message_handler(PageMessageHandler handler) {
  return UniqueComPtr<ICoreWebView2WebMessageReceivedEventHandler>(new WebMessageHandler(handler));
}

UniqueComPtr<ICoreWebView2WindowCloseRequestedEventHandler> make_window_close_handler(HWND host_window) {
  return UniqueComPtr<ICoreWebView2WindowCloseRequestedEventHandler>(new WindowCloseHandler(host_window));
}
