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
    LPWSTR received = nullptr;
    HRESULT result = args->get_Source(&received);
    const CoTaskMemString source(received);
    if (FAILED(result)) {
      return result;
    }
    received = nullptr;
    result = args->TryGetWebMessageAsString(&received);
    CoTaskMemString message(received);
    if (FAILED(result)) {
      // Not a string: the message as JSON text.
      received = nullptr;
      result = args->get_WebMessageAsJson(&received);
      message.reset(received);
      if (FAILED(result)) {
        return result;
      }
    }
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
    DestroyWindow(host_window_);
    return S_OK;
  }

 private:
  HWND host_window_;
};

}  // namespace

void discard_page_message(std::wstring_view, std::wstring_view) {}

ComPtr<ICoreWebView2WebMessageReceivedEventHandler> make_web_message_handler(PageMessageHandler handler) {
  return ComPtr<ICoreWebView2WebMessageReceivedEventHandler>(new WebMessageHandler(handler));
}

ComPtr<ICoreWebView2WindowCloseRequestedEventHandler> make_window_close_handler(HWND host_window) {
  return ComPtr<ICoreWebView2WindowCloseRequestedEventHandler>(new WindowCloseHandler(host_window));
}
