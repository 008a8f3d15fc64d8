#pragma once

#include <windows.h>

#include <string_view>

#include "base/com_implementation.h"
#include "base/com_ptr.h"
#include "window/web_view/webview2_interfaces.h"

// The completion of an asynchronous creation: whether it has arrived, its
// error code and the object it handed over (a reference of our own).
template <typename Handler, typename Object>
class ObjectCompletion final : public ComImplementation<Handler> {
 public:
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, Object* result) override {
    error = error_code;
    object = UniqueComPtr<Object>::share(result);
    arrived = true;
    return S_OK;
  }

  bool arrived = false;
  HRESULT error = S_OK;
  UniqueComPtr<Object> object;
};

using EnvironmentCompletion =
    ObjectCompletion<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, ICoreWebView2Environment>;
using ControllerCompletion =
    ObjectCompletion<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, ICoreWebView2Controller>;

// The completion of a script injection: the script's id is only lent for
// the call and not needed.
class ScriptCompletion final
    : public ComImplementation<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler> {
 public:
  HRESULT STDMETHODCALLTYPE Invoke(HRESULT error_code, LPCWSTR) override {
    error = error_code;
    arrived = true;
    return S_OK;
  }

  bool arrived = false;
  HRESULT error = S_OK;
};

// Receives a message a page posted: the address of the document that posted
// it and the message text.
using PageMessageHandler = void (*)(std::wstring_view source, std::wstring_view message);

// The launcher's page message handler: it takes each message and discards it.
void discard_page_message(std::wstring_view source, std::wstring_view message);

// The WebMessageReceived handler: reads the document's address and the
// message (its string, or its JSON text when it is no string), hands both to
// `handler` and frees what it received.
UniqueComPtr<ICoreWebView2WebMessageReceivedEventHandler> make_web_message_handler(PageMessageHandler handler);

// The WindowCloseRequested handler: a page called window.close(), so the
// host window goes, and the web view with it; its parent stays.
UniqueComPtr<ICoreWebView2WindowCloseRequestedEventHandler> make_window_close_handler(HWND host_window);
