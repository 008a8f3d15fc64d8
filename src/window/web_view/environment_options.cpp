#include "window/web_view/environment_options.h"

#include <optional>
#include <utility>

#include "base/co_task_mem_string.h"
#include "base/com_implementation.h"

namespace {

constexpr wchar_t DISABLED_FEATURES_ARGUMENT[] = L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";
// The leading space separates this argument from the one it is appended to.
constexpr wchar_t AUTOPLAY_ARGUMENT[] = L" --autoplay-policy=no-user-gesture-required";
// In characters, including the terminating NUL.
constexpr int LANGUAGE_NAME_CAPACITY = 32;

// A string property: unset (null) until put, as the runtime expects of an
// options object.
using StringProperty = std::optional<std::wstring>;

// Only a missing output pointer is an error here. A set property is copied into COM task memory,
// which the caller has to free with CoTaskMemFree.
HRESULT get_string(const StringProperty& property, LPWSTR* value) {
  if (value == nullptr) {
    return E_POINTER;
  }
  if (!property) {
    *value = nullptr;
    return S_OK;
  }
  return copy_to_co_task_mem(*property, value);
}

// Null makes the property unset again. Other text is copied, so the caller's buffer need not
// outlive the call.
StringProperty string_property(LPCWSTR value) {
  return value == nullptr ? StringProperty() : StringProperty(std::wstring(value));
}

// Starts out with the given values, and later puts overwrite them one by one. The single sign-on
// setting is a plain BOOL and, unlike the strings, has no unset state.
class EnvironmentOptions final : public ComImplementation<ICoreWebView2EnvironmentOptions> {
 public:
  explicit EnvironmentOptions(EnvironmentOptionValues values)
      : browser_arguments_(std::move(values.additional_browser_arguments)),
        language_(std::move(values.language)),
        target_version_(std::move(values.target_compatible_browser_version)),
        allow_single_sign_on_(values.allow_single_sign_on_using_os_primary_account) {}

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
    return get_string(browser_arguments_, value);
  }
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
    browser_arguments_ = string_property(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return get_string(language_, value); }
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override {
    language_ = string_property(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
    return get_string(target_version_, value);
  }
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
    target_version_ = string_property(value);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override {
    if (allow == nullptr) {
      return E_POINTER;
    }
    *allow = allow_single_sign_on_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override {
    allow_single_sign_on_ = allow;
    return S_OK;
  }

 private:
  StringProperty browser_arguments_;
  StringProperty language_;
  StringProperty target_version_;
  BOOL allow_single_sign_on_;
};

}  // namespace

std::wstring launcher_browser_arguments() { return std::wstring(DISABLED_FEATURES_ARGUMENT) + AUTOPLAY_ARGUMENT; }

std::wstring user_ui_language() {
  wchar_t name[LANGUAGE_NAME_CAPACITY];
  const int length = LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LANGUAGE_NAME_CAPACITY,
                                      LOCALE_ALLOW_NEUTRAL_NAMES);
  // The length counts the terminating NUL.
  return length > 0 ? std::wstring(name, static_cast<size_t>(length - 1)) : std::wstring();
}

EnvironmentOptionValues launcher_environment_options() {
  // The values are matched by position, so their order has to follow the struct's members.
  return EnvironmentOptionValues{launcher_browser_arguments(), user_ui_language(), TARGET_BROWSER_VERSION, FALSE};
}

UniqueComPtr<ICoreWebView2EnvironmentOptions> make_environment_options(EnvironmentOptionValues values) {
  return UniqueComPtr<ICoreWebView2EnvironmentOptions>(new EnvironmentOptions(std::move(values)));
}
