#include <string>

#include "base/co_task_mem_string.h"
#include "standin.h"
#include "switches.h"

namespace {

// The settings interfaces, oldest first.
constexpr const IID* SETTINGS_CHAIN[] = {
    &IID_OF<ICoreWebView2Settings>,  &IID_OF<ICoreWebView2Settings2>, &IID_OF<ICoreWebView2Settings3>,
    &IID_OF<ICoreWebView2Settings4>, &IID_OF<ICoreWebView2Settings5>, &IID_OF<ICoreWebView2Settings6>,
    &IID_OF<ICoreWebView2Settings7>, &IID_OF<ICoreWebView2Settings8>, &IID_OF<ICoreWebView2Settings9>};

class Settings final : public ComImplementation<ICoreWebView2Settings9> {
 public:
  explicit Settings(std::function<void(BOOL, const std::wstring&)> honour)
      : honour_(std::move(honour)),
        version_(offered_version(STANDIN_SETTINGS_VERSION_VARIABLE, static_cast<int>(std::size(SETTINGS_CHAIN)))) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return query_versions<ICoreWebView2Settings9>(this, SETTINGS_CHAIN, version_, iid, object);
  }

  HRESULT STDMETHODCALLTYPE get_IsScriptEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(script_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    const HRESULT result = put_flag("put_IsScriptEnabled", script_, value);
    honour_(script_, user_agent_);
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_IsWebMessageEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(web_message_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsWebMessageEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsWebMessageEnabled", web_message_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AreDefaultScriptDialogsEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(script_dialogs_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultScriptDialogsEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_AreDefaultScriptDialogsEnabled", script_dialogs_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsStatusBarEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(status_bar_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsStatusBarEnabled", status_bar_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AreDevToolsEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(dev_tools_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_AreDevToolsEnabled", dev_tools_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AreDefaultContextMenusEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(context_menus_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_AreDefaultContextMenusEnabled", context_menus_, value);
  }
  HRESULT STDMETHODCALLTYPE get_AreHostObjectsAllowed(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(host_objects_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AreHostObjectsAllowed(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_AreHostObjectsAllowed", host_objects_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsZoomControlEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(zoom_control_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsZoomControlEnabled", zoom_control_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsBuiltInErrorPageEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(error_page_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsBuiltInErrorPageEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsBuiltInErrorPageEnabled", error_page_, value);
  }
  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_text(user_agent_, value);
  }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    const HRESULT result = put_text("put_UserAgent", user_agent_, value);
    honour_(script_, user_agent_);
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_AreBrowserAcceleratorKeysEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(accelerator_keys_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_AreBrowserAcceleratorKeysEnabled", accelerator_keys_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsPasswordAutosaveEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(password_autosave_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsPasswordAutosaveEnabled", password_autosave_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsGeneralAutofillEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(general_autofill_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsGeneralAutofillEnabled", general_autofill_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsPinchZoomEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(pinch_zoom_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsPinchZoomEnabled", pinch_zoom_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsSwipeNavigationEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(swipe_navigation_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsSwipeNavigationEnabled", swipe_navigation_, value);
  }
  HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    if (value == nullptr) {
      return E_POINTER;
    }
    *value = hidden_pdf_toolbar_items_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    const HRESULT result = traced_call("put_HiddenPdfToolbarItems", std::to_string(value));
    if (SUCCEEDED(result)) {
      hidden_pdf_toolbar_items_ = value;
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_IsReputationCheckingRequired(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(reputation_checking_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsReputationCheckingRequired(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsReputationCheckingRequired", reputation_checking_, value);
  }
  HRESULT STDMETHODCALLTYPE get_IsNonClientRegionSupportEnabled(BOOL* value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return get_flag(non_client_region_, value);
  }
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL value) override {
    RETURN_IF_WRONG_THREAD(owner_);
    return put_flag("put_IsNonClientRegionSupportEnabled", non_client_region_, value);
  }

 private:
  OwnerThread owner_;
  std::function<void(BOOL, const std::wstring&)> honour_;
  int version_;
  BOOL script_ = TRUE;
  BOOL web_message_ = TRUE;
  BOOL script_dialogs_ = TRUE;
  BOOL status_bar_ = TRUE;
  BOOL dev_tools_ = TRUE;
  BOOL context_menus_ = TRUE;
  BOOL host_objects_ = TRUE;
  BOOL zoom_control_ = TRUE;
  BOOL error_page_ = TRUE;
  std::wstring user_agent_ = L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) stand-in";
  BOOL accelerator_keys_ = TRUE;
  BOOL password_autosave_ = FALSE;
  BOOL general_autofill_ = TRUE;
  BOOL pinch_zoom_ = TRUE;
  BOOL swipe_navigation_ = TRUE;
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS hidden_pdf_toolbar_items_{};
  BOOL reputation_checking_ = TRUE;
  BOOL non_client_region_ = FALSE;
};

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
    const auto text = json_string(json_);
    trace("args.TryGetWebMessageAsString " + traced_result(text ? S_OK : E_INVALIDARG));
    return text ? copy_to_co_task_mem(*text, value) : E_INVALIDARG;
  }

 private:
  // The text of a JSON string; none for any other JSON value.
  static std::optional<std::wstring> json_string(std::wstring_view json) {
    if (json.size() < 2 || json.front() != L'"' || json.back() != L'"') {
      return std::nullopt;
    }
    std::wstring text;
    for (size_t i = 1; i + 1 < json.size(); ++i) {
      wchar_t c = json[i];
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
        return std::nullopt;
      }
      text += c;
    }
    return text;
  }

  std::wstring source_;
  std::wstring json_;
};

}  // namespace

UniqueComPtr<ICoreWebView2Settings> make_settings(std::function<void(BOOL, const std::wstring&)> honour) {
  return UniqueComPtr<ICoreWebView2Settings>(new Settings(std::move(honour)));
}

UniqueComPtr<ICoreWebView2WebMessageReceivedEventArgs> make_web_message_args(std::wstring source, std::wstring json) {
  return UniqueComPtr<ICoreWebView2WebMessageReceivedEventArgs>(new WebMessageArgs(std::move(source), std::move(json)));
}
