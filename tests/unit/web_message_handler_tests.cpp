#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/co_task_mem_string.h"
#include "support/seam/allocation_spy.h"
#include "window/web_view/web_view_handlers.h"

namespace {

// A posted message as the runtime hands it over: each string a fresh
// CoTaskMemAlloc copy the receiver owns.
class FakeMessageArgs final : public ComImplementation<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  // The string is nullopt for a message that is not a JSON string; the JSON form is given for each
  // message.
  FakeMessageArgs(std::wstring source, std::wstring json, std::optional<std::wstring> string)
      : source_(std::move(source)), json_(std::move(json)), string_(std::move(string)) {}

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return copy_to_co_task_mem(source_, value); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override { return copy_to_co_task_mem(json_, value); }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    // Refuses as WebView2 does for a message that is not a string: a null result and E_INVALIDARG.
    // The handler then has to use the JSON form.
    if (!string_) {
      *value = nullptr;
      return E_INVALIDARG;
    }
    return copy_to_co_task_mem(*string_, value);
  }

 private:
  std::wstring source_;
  std::wstring json_;
  std::optional<std::wstring> string_;
};

struct Received {
  int calls = 0;
  std::wstring source;
  std::wstring message;
};
// Shared state, because the handler is given record_page_message, a plain function with no place
// for a test's locals.
Received received;

void record_page_message(std::wstring_view source, std::wstring_view message) {
  ++received.calls;
  received.source = source;
  received.message = message;
}

}  // namespace

TEST(WebMessageHandler, HandsOverSourceAndTextAndFreesWhatItReceived) {
  struct Case {
    const char* name;
    std::wstring json;
    std::optional<std::wstring> string;
    std::wstring expected_message;
  };
  // A string message arrives as its plain text, without JSON quotes or escapes; other kinds arrive
  // as JSON. The empty string is still a string, so it must come through as empty text and not as
  // its JSON form of two quotes.
  const Case cases[] = {
      {"string", L"\"hello \\\"page\\\"\"", L"hello \"page\"", L"hello \"page\""},
      {"empty string", L"\"\"", L"", L""},
      {"JSON object", L"{\"kind\":\"ping\",\"n\":[1,2]}", std::nullopt, L"{\"kind\":\"ping\",\"n\":[1,2]}"},
      {"number", L"42", std::nullopt, L"42"},
  };
  const AllocationSpy spy;
  // Without a registered spy the counts below would stay at zero and prove nothing, so the test
  // stops here.
  ASSERT_TRUE(spy.registered());
  const auto handler = make_web_message_handler(record_page_message);
  for (const Case& c : cases) {
    // Reset for each row, so that a call count of 1 belongs to this message and no text is left
    // from the last one.
    received = Received{};
    const UniqueComPtr<ICoreWebView2WebMessageReceivedEventArgs> args(
        new FakeMessageArgs(L"http://127.0.0.1:8080/lum", c.json, c.string));
    EXPECT_EQ(handler->Invoke(nullptr, args.get()), S_OK) << c.name;
    EXPECT_EQ(received.calls, 1) << c.name;
    EXPECT_EQ(received.source, L"http://127.0.0.1:8080/lum") << c.name;
    EXPECT_EQ(received.message, c.expected_message) << c.name;
    // Checked while the argument object still lives: its own strings are std::wstring members and
    // do not count, only the copies it handed out.
    EXPECT_EQ(spy.live_count(), 0u) << c.name << ": every received string was freed";
    EXPECT_EQ(spy.stray_frees(), 0u) << c.name << ": nothing was freed twice";
  }
}

// The launcher's own handler does nothing with a message (the end-to-end
// tests show that a posted message changes nothing); what can be seen here
// is that the message is accepted, its strings freed, and missing
// arguments refused.
TEST(WebMessageHandler, WithTheLaunchersHandlerAcceptsAMessageFreesItAndRefusesNoArguments) {
  const AllocationSpy spy;
  ASSERT_TRUE(spy.registered());
  const auto handler = make_web_message_handler(discard_page_message);
  const UniqueComPtr<ICoreWebView2WebMessageReceivedEventArgs> args(
      new FakeMessageArgs(L"https://localhost/home", L"\"text\"", L"text"));
  EXPECT_EQ(handler->Invoke(nullptr, args.get()), S_OK);
  // Refused with an error code; the counts below cover this call as well as the accepted one.
  EXPECT_EQ(handler->Invoke(nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(spy.live_count(), 0u);
  EXPECT_EQ(spy.stray_frees(), 0u);
}

TEST(WindowCloseHandler, DestroysTheHostWindowOnly) {
  // HWND_MESSAGE makes a message-only window, so nothing appears on the screen.
  const HWND parent = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  const HWND host = CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(host, nullptr);
  // The handler ignores its sender and arguments, so null will do for both; the window to destroy
  // was fixed when the handler was made.
  EXPECT_EQ(make_window_close_handler(host)->Invoke(nullptr, nullptr), S_OK);
  EXPECT_FALSE(IsWindow(host));
  // Destroying a child leaves its parent alone, so the test has to destroy the parent itself.
  EXPECT_TRUE(IsWindow(parent));
  DestroyWindow(parent);
}
