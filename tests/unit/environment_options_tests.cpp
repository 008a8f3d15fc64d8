/*
 * Checks the COM object that carries the WebView2 environment options, and the values the launcher
 * fills it with. The first tests build the object from fixed values and look at who owns the
 * returned strings, at null handling, at interface queries and at reference counts. The later ones
 * call launcher_environment_options, partly with Windows functions replaced through import hooks,
 * to pin where the language comes from and how its name is requested.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/co_task_mem_string.h"
#include "support/seam/allocation_spy.h"
#include "support/seam/import_patch.h"
#include "support/web_view/expected_web_view.h"
#include "window/web_view/environment_options.h"

namespace {

using StringGetter = HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*)(LPWSTR*);

// Holds a pointer to a getter, so that one loop can run the same checks on all three string
// properties.
struct GetterCase {
  const char* name;
  StringGetter getter;
  std::wstring_view expected;
};

const EnvironmentOptionValues VALUES{L"--one --two", L"fr-FR", L"126.0.2592.51", FALSE};

const GetterCase GETTERS[] = {
    {"AdditionalBrowserArguments", &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments, L"--one --two"},
    {"Language", &ICoreWebView2EnvironmentOptions::get_Language, L"fr-FR"},
    {"TargetCompatibleBrowserVersion", &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion,
     L"126.0.2592.51"},
};

}  // namespace

TEST(EnvironmentOptions, EachGetterHandsOverAFreshCoTaskMemCopy) {
  // Created before the inner block and so outlives the options object and the copies, which lets
  // the counts at the end include their release.
  const AllocationSpy spy;
  ASSERT_TRUE(spy.registered());
  {
    const auto options = make_environment_options(VALUES);
    for (const GetterCase& c : GETTERS) {
      LPWSTR first = nullptr;
      LPWSTR second = nullptr;
      ASSERT_EQ((options.get()->*c.getter)(&first), S_OK) << c.name;
      ASSERT_EQ((options.get()->*c.getter)(&second), S_OK) << c.name;
      // The getters pass ownership to the caller; these owners free both copies at the end of each
      // pass, even when a later check fails.
      const CoTaskMemString first_owner(first);
      const CoTaskMemString second_owner(second);
      EXPECT_EQ(text_of(first_owner), c.expected) << c.name;
      EXPECT_EQ(text_of(second_owner), c.expected) << c.name;
      EXPECT_NE(first, second) << c.name << ": each call gives its own copy";
      EXPECT_TRUE(spy.is_live(first) && spy.is_live(second)) << c.name << ": allocated with CoTaskMemAlloc";
    }
    // Starts as TRUE, so that the FALSE read back must have been written by the getter.
    BOOL allow = TRUE;
    EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&allow), S_OK);
    EXPECT_EQ(allow, FALSE);
  }
  EXPECT_EQ(spy.live_count(), 0u) << "every copy was freed, and the object kept none";
  // A stray free would point to memory released that the spy had not seen allocated.
  EXPECT_EQ(spy.stray_frees(), 0u);
}

TEST(EnvironmentOptions, UnsetStringsAreNullAndNullOutPointersAreRefused) {
  const auto options = make_environment_options(VALUES);
  ASSERT_EQ(options->put_Language(nullptr), S_OK);
  // An invalid start value: only a getter that writes null on success passes the next two checks.
  LPWSTR language = reinterpret_cast<LPWSTR>(1);
  EXPECT_EQ(options->get_Language(&language), S_OK);
  EXPECT_EQ(language, nullptr);
  for (const GetterCase& c : GETTERS) {
    EXPECT_EQ((options.get()->*c.getter)(nullptr), E_POINTER) << c.name;
  }
  EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(nullptr), E_POINTER);
}

TEST(EnvironmentOptions, AnswersQueryInterfaceForItsOwnInterfacesOnly) {
  IID options2{};
  // This interface is left out on purpose from those the object answers for; the table expects
  // E_NOINTERFACE for it.
  ASSERT_EQ(IIDFromString(L"{FF85C98A-1BA7-4A6B-90C8-2B752C89E9E2}", &options2), S_OK);
  struct QueryCase {
    const char* name;
    IID iid;
    HRESULT result;
  };
  const QueryCase cases[] = {
      {"IUnknown", IID_OF<IUnknown>, S_OK},
      {"ICoreWebView2EnvironmentOptions", IID_OF<ICoreWebView2EnvironmentOptions>, S_OK},
      {"ICoreWebView2EnvironmentOptions2", options2, E_NOINTERFACE},
      {"ICoreWebView2Environment", IID_OF<ICoreWebView2Environment>, E_NOINTERFACE},
  };
  const auto options = make_environment_options(VALUES);
  for (const QueryCase& c : cases) {
    // Again not null at first, so that the check for null after a refused query proves the pointer
    // was cleared.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(options->QueryInterface(c.iid, &object), c.result) << c.name;
    if (c.result == S_OK) {
      EXPECT_EQ(object, options.get()) << c.name;
      // A successful query adds a reference, which has to be given back or the object would
      // outlive its owner.
      static_cast<IUnknown*>(object)->Release();
    } else {
      EXPECT_EQ(object, nullptr) << c.name;
    }
  }
  EXPECT_EQ(options->QueryInterface(IID_OF<IUnknown>, nullptr), E_POINTER);
}

TEST(EnvironmentOptions, ReferenceCountsBalance) {
  auto options = make_environment_options(VALUES);
  // The count starts at 1 with the owner; this makes 2 and the query below 3, so the two releases
  // return 2 and 1.
  EXPECT_EQ(options->AddRef(), 2u);
  void* object = nullptr;
  ASSERT_EQ(options->QueryInterface(IID_OF<ICoreWebView2EnvironmentOptions>, &object), S_OK);
  EXPECT_EQ(options->Release(), 2u);
  EXPECT_EQ(options->Release(), 1u);
  // Giving up ownership first keeps the smart pointer from releasing the destroyed object a second
  // time.
  EXPECT_EQ(options.release()->Release(), 0u);
}

TEST(EnvironmentOptions, LauncherValues) {
  const EnvironmentOptionValues values = launcher_environment_options();
  EXPECT_EQ(values.additional_browser_arguments, EXPECTED_BROWSER_ARGUMENTS);
  EXPECT_EQ(values.target_compatible_browser_version, EXPECTED_TARGET_BROWSER_VERSION);
  EXPECT_EQ(values.allow_single_sign_on_using_os_primary_account, FALSE);
  // The language names the user's UI language.
  ASSERT_FALSE(values.language.empty());
  // A name of at most 31 characters fits, with its terminator, the 32 the launcher asks for.
  EXPECT_LT(values.language.size(), 32u);
  // Turns the name back into a language identifier and compares that, so the test works whatever
  // the user's language is. The flag lets a neutral name such as en keep its neutral identifier.
  EXPECT_EQ(LANGIDFROMLCID(LocaleNameToLCID(values.language.c_str(), LOCALE_ALLOW_NEUTRAL_NAMES)),
            GetUserDefaultUILanguage());
}

// The language is the user's UI language, not the system's: each row gives
// the user another one than the system's (en-US here) through the test
// program's import of GetUserDefaultUILanguage.
TEST(EnvironmentOptions, TheLanguageIsTheUsersUiLanguageAsALocaleName) {
  using UserLanguageHook = Hook<"kernel32.dll", "GetUserDefaultUILanguage", decltype(GetUserDefaultUILanguage)>;
  struct Case {
    LANGID user;
    std::wstring_view expected;
  };
  const Case cases[] = {
      {0x040C, L"fr-FR"}, {0x0807, L"de-CH"},
      {0x0411, L"ja-JP"}, {0x0009, L"en"},  // a neutral language: its neutral name
      {0x007F, L""},                        // the invariant language has no name to give
  };
  for (const Case& c : cases) {
    // If both were the same, code that read the system's language would pass unnoticed, so such a
    // row stops the test.
    ASSERT_NE(GetSystemDefaultUILanguage(), c.user) << "the user's language differs from the system's";
    const UserLanguageHook user_language([&c] { return c.user; });
    EXPECT_EQ(launcher_environment_options().language, c.expected) << std::hex << c.user;
  }
}

// The user's language is turned into its name with neutral names allowed,
// into a buffer of 32 characters.
TEST(EnvironmentOptions, TheLanguageNameIsAskedForWithItsFlagAndBuffer) {
  using LocaleNameHook = Hook<"kernel32.dll", "LCIDToLocaleName", decltype(LCIDToLocaleName)>;
  std::vector<std::pair<int, DWORD>> asked;
  {
    // Notes the buffer size and flags, then calls the real function, so the launcher still gets a
    // proper name.
    const LocaleNameHook names([&asked](LCID locale, LPWSTR name, int capacity, DWORD flags) {
      asked.emplace_back(capacity, flags);
      return LocaleNameHook::real(locale, name, capacity, flags);
    });
    static_cast<void>(launcher_environment_options());
  }
  // The list must match as a whole, so a second call, even with the same values, would fail the
  // test.
  EXPECT_EQ(asked, (std::vector<std::pair<int, DWORD>>{{32, static_cast<DWORD>(LOCALE_ALLOW_NEUTRAL_NAMES)}}));
}
