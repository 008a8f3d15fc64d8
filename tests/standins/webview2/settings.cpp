/*
 * Keeps the values of a web view's settings in memory and answers the getters and setters of the
 * ICoreWebView2Settings chain with them. One macro table of BOOL properties yields the Flag enum,
 * the initial values and a getter and setter for each row, so the three stay in step. Setters go
 * through traced_call, and when that answers with an injected failure the stored value stays.
 * Script enablement and the user agent are also passed to the callback given to make_settings; the
 * other values are only stored and read back.
 */
#include <array>
#include <string>

#include "standin.h"
#include "standin_object.h"
#include "switches.h"

namespace {

// The settings interfaces, oldest first.
constexpr const IID* SETTINGS_CHAIN[] = {
    &IID_OF<ICoreWebView2Settings>,  &IID_OF<ICoreWebView2Settings2>, &IID_OF<ICoreWebView2Settings3>,
    &IID_OF<ICoreWebView2Settings4>, &IID_OF<ICoreWebView2Settings5>, &IID_OF<ICoreWebView2Settings6>,
    &IID_OF<ICoreWebView2Settings7>, &IID_OF<ICoreWebView2Settings8>, &IID_OF<ICoreWebView2Settings9>};

// The settings that are a BOOL, with the value each starts with, in the
// order of the chain: X(property, initial value).
#define FLAG_SETTINGS(X) \
  X(IsScriptEnabled, TRUE) \
  X(IsWebMessageEnabled, TRUE) \
  X(AreDefaultScriptDialogsEnabled, TRUE) \
  X(IsStatusBarEnabled, TRUE) \
  X(AreDevToolsEnabled, TRUE) \
  X(AreDefaultContextMenusEnabled, TRUE) \
  X(AreHostObjectsAllowed, TRUE) \
  X(IsZoomControlEnabled, TRUE) \
  X(IsBuiltInErrorPageEnabled, TRUE) \
  X(AreBrowserAcceleratorKeysEnabled, TRUE) \
  X(IsPasswordAutosaveEnabled, FALSE) \
  X(IsGeneralAutofillEnabled, TRUE) \
  X(IsPinchZoomEnabled, TRUE) \
  X(IsSwipeNavigationEnabled, TRUE) \
  X(IsReputationCheckingRequired, TRUE) \
  X(IsNonClientRegionSupportEnabled, FALSE)

#define FLAG_NAME(property, initial) property,
// Numbers the rows from 0 in table order, so IsScriptEnabled is 0 and
// IsNonClientRegionSupportEnabled, the sixteenth row, is 15; COUNT then comes out as 16 and sizes
// both arrays.
enum class Flag : size_t { FLAG_SETTINGS(FLAG_NAME) COUNT };
#undef FLAG_NAME

#define FLAG_INITIAL_VALUE(property, initial) initial,
constexpr std::array<BOOL, static_cast<size_t>(Flag::COUNT)> INITIAL_FLAGS = {FLAG_SETTINGS(FLAG_INITIAL_VALUE)};
#undef FLAG_INITIAL_VALUE

class Settings final : public StandInObject<ICoreWebView2Settings9> {
 public:
  explicit Settings(std::function<void(BOOL, const std::wstring&)> honour)
      : honour_(std::move(honour)),
        version_(offered_version(STANDIN_SETTINGS_VERSION_VARIABLE, static_cast<int>(std::size(SETTINGS_CHAIN)))) {}

  // With version_ 3, the first three settings interfaces and IUnknown are answered, and a request
  // for ICoreWebView2Settings4 gets E_NOINTERFACE and a null object, although the class implements
  // it.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return query_versions<ICoreWebView2Settings9>(this, SETTINGS_CHAIN, version_, iid, object);
  }

// __func__ is the name of the generated method, such as put_IsZoomControlEnabled, and so becomes
// both the traced name and the key under which a failure can be injected.
#define FLAG_PROPERTY(property, initial) \
  HRESULT STDMETHODCALLTYPE get_##property(BOOL* value) override { \
    RETURN_IF_REFUSED(guard_); \
    return get_value(flag(Flag::property), value); \
  } \
  HRESULT STDMETHODCALLTYPE put_##property(BOOL value) override { \
    RETURN_IF_REFUSED(guard_); \
    return put(Flag::property, __func__, value); \
  }
  FLAG_SETTINGS(FLAG_PROPERTY)
#undef FLAG_PROPERTY

  HRESULT STDMETHODCALLTYPE get_UserAgent(LPWSTR* value) override {
    RETURN_IF_REFUSED(guard_);
    return get_text(user_agent_, value);
  }
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR value) override {
    RETURN_IF_REFUSED(guard_);
    const HRESULT result = put_text("put_UserAgent", user_agent_, value);
    // Both values go out together, because the callback takes the pair; after a failed write it
    // gets the old text again.
    honour_(flag(Flag::IsScriptEnabled), user_agent_);
    return result;
  }
  HRESULT STDMETHODCALLTYPE get_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS* value) override {
    RETURN_IF_REFUSED(guard_);
    return get_value(hidden_pdf_toolbar_items_, value);
  }
  HRESULT STDMETHODCALLTYPE put_HiddenPdfToolbarItems(COREWEBVIEW2_PDF_TOOLBAR_ITEMS value) override {
    RETURN_IF_REFUSED(guard_);
    const HRESULT result = traced_call("put_HiddenPdfToolbarItems", std::to_string(value));
    if (SUCCEEDED(result)) {
      hidden_pdf_toolbar_items_ = value;
    }
    return result;
  }

 private:
  BOOL& flag(Flag which) { return flags_[static_cast<size_t>(which)]; }

  // Writes a flag (traced); whether scripts run is honoured at once.
  HRESULT put(Flag which, std::string_view call, BOOL value) {
    const HRESULT result = put_flag(call, flag(which), value);
    if (which == Flag::IsScriptEnabled) {
      honour_(flag(Flag::IsScriptEnabled), user_agent_);
    }
    return result;
  }

  std::function<void(BOOL, const std::wstring&)> honour_;
  int version_;
  std::array<BOOL, static_cast<size_t>(Flag::COUNT)> flags_ = INITIAL_FLAGS;
  std::wstring user_agent_ = L"Mozilla/5.0 (Windows NT 10.0; Win64; x64) stand-in";
  COREWEBVIEW2_PDF_TOOLBAR_ITEMS hidden_pdf_toolbar_items_{};
};

#undef FLAG_SETTINGS

}  // namespace

UniqueComPtr<ICoreWebView2Settings> make_settings(std::function<void(BOOL, const std::wstring&)> honour) {
  return UniqueComPtr<ICoreWebView2Settings>(new Settings(std::move(honour)));
}
