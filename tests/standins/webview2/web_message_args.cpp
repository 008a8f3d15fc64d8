/*
 * Carries one message posted by a page to the host's handler, as the JSON text it arrived as and,
 * if that is a JSON string, as the decoded text. The decoding runs anew at each
 * TryGetWebMessageAsString; the getters hand out copies that the caller frees with CoTaskMemFree.
 */
#include <cwchar>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/co_task_mem_string.h"
#include "standin.h"

namespace {

// The text of a JSON string; none for any other JSON value.
std::optional<std::wstring> text_from_json_string(std::wstring_view json) {
  // The size test matters for a lone quote, which is its own front and back.
  if (json.size() < 2 || json.front() != L'"' || json.back() != L'"') {
    return std::nullopt;
  }
  std::wstring text;
  for (size_t i = 1; i + 1 < json.size(); ++i) {
    wchar_t c = json[i];
    // The bound keeps a backslash from taking the closing quote as its escaped character.
    if (c == L'\\' && i + 2 < json.size()) {
      c = json[++i];
      switch (c) {
        case L'n':
          c = L'\n';
          break;
        case L'r':
          c = L'\r';
          break;
        case L't':
          c = L'\t';
          break;
        case L'b':
          c = L'\b';
          break;
        case L'f':
          c = L'\f';
          break;
        case L'u':
          if (i + 4 < json.size()) {
            c = static_cast<wchar_t>(std::wcstoul(std::wstring(json.substr(i + 1, 4)).c_str(), nullptr, 16));
            i += 4;
          }
          break;
        default:
          break;  // \" \\ \/ stand for themselves
      }
    } else if (c == L'"') {
      // A bare quote inside, as in "a","b", means the text is not one string.
      return std::nullopt;
    }
    text += c;
  }
  return text;
}

// What a page posted, as JSON text; its string when it is a JSON string.
class WebMessageArgs final : public ComImplementation<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageArgs(std::wstring source, std::wstring json) : source_(std::move(source)), json_(std::move(json)) {}

  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override {
    trace("args.get_Source");
    return copy_to_co_task_mem(source_, value);
  }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR* value) override {
    trace("args.get_WebMessageAsJson");
    return copy_to_co_task_mem(json_, value);
  }
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = nullptr;
    const auto text = text_from_json_string(json_);
    trace("args.TryGetWebMessageAsString " + traced_result(text ? S_OK : E_INVALIDARG));
    return text ? copy_to_co_task_mem(*text, value) : E_INVALIDARG;
  }

 private:
  std::wstring source_;
  std::wstring json_;
};

}  // namespace

UniqueComPtr<ICoreWebView2WebMessageReceivedEventArgs> make_web_message_args(std::wstring source, std::wstring json) {
  return UniqueComPtr<ICoreWebView2WebMessageReceivedEventArgs>(new WebMessageArgs(std::move(source), std::move(json)));
}
