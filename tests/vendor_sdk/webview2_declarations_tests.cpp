// Checks our own WebView2 declarations (window/web_view/webview2_interfaces.h)
// against the vendor's WebView2.h from the SDK package; only this test reads
// the vendor's header, the product never does. The header is read in its C
// form (CINTERFACE), where each interface's vtable is a struct of function
// pointers, inside namespace vendor so that its names stand beside ours.
//
// For every interface of the slot table (support/web_view/webview2_method_slots.h),
// at compile time: each of its own methods has the vendor's signature (our
// member function's type, with the vendor's types put in for ours, against
// the vendor's vtable member) and the table's slot in the vendor's vtable,
// the vendor's interface holds the methods of our base at the base's slots
// and no more methods than ours, and ours derives from that base; the
// loader's export has the vendor's signature. At run time: the bytes of each
// interface identifier. That each of our methods is called through the
// table's slot, the unit tests check (webview2_abi_tests.cpp).
#include <windows.h>
#include <eventtoken.h>
#include <oaidl.h>
#include <objidl.h>
#include <rpc.h>
#include <rpcndr.h>

// The header declares the loader's exports extern "C", and a C function is
// one function in every namespace: its declaration of the one we declare
// too, with our types, is renamed here, so that the two are told apart (GCC
// only warns of the clash; Clang and MSVC stop on it).
#define CINTERFACE
#define CreateCoreWebView2EnvironmentWithOptions vendor_CreateCoreWebView2EnvironmentWithOptions
namespace vendor {
#include <WebView2.h>
}  // namespace vendor
#undef CreateCoreWebView2EnvironmentWithOptions
#undef CINTERFACE

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "support/web_view/webview2_method_slots.h"
#include "window/web_view/webview2_interfaces.h"

namespace {

#define TYPE_NAMES(T) \
  T(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT) \
  T(COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND) \
  T(COREWEBVIEW2_MOVE_FOCUS_REASON) \
  T(COREWEBVIEW2_PDF_TOOLBAR_ITEMS) \
  T(COREWEBVIEW2_WEB_RESOURCE_CONTEXT) \
  T(ICoreWebView2) \
  T(ICoreWebView2AcceleratorKeyPressedEventHandler) \
  T(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler) \
  T(ICoreWebView2BrowserProcessExitedEventHandler) \
  T(ICoreWebView2CallDevToolsProtocolMethodCompletedHandler) \
  T(ICoreWebView2CapturePreviewCompletedHandler) \
  T(ICoreWebView2ContainsFullScreenElementChangedEventHandler) \
  T(ICoreWebView2ContentLoadingEventHandler) \
  T(ICoreWebView2ContextMenuItem) \
  T(ICoreWebView2Controller) \
  T(ICoreWebView2ControllerOptions) \
  T(ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler) \
  T(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler) \
  T(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler) \
  T(ICoreWebView2DevToolsProtocolEventReceiver) \
  T(ICoreWebView2DocumentTitleChangedEventHandler) \
  T(ICoreWebView2Environment) \
  T(ICoreWebView2Environment10) \
  T(ICoreWebView2Environment2) \
  T(ICoreWebView2Environment3) \
  T(ICoreWebView2Environment4) \
  T(ICoreWebView2Environment5) \
  T(ICoreWebView2Environment6) \
  T(ICoreWebView2Environment7) \
  T(ICoreWebView2Environment8) \
  T(ICoreWebView2Environment9) \
  T(ICoreWebView2EnvironmentOptions) \
  T(ICoreWebView2ExecuteScriptCompletedHandler) \
  T(ICoreWebView2FocusChangedEventHandler) \
  T(ICoreWebView2HistoryChangedEventHandler) \
  T(ICoreWebView2MoveFocusRequestedEventHandler) \
  T(ICoreWebView2NavigationCompletedEventHandler) \
  T(ICoreWebView2NavigationStartingEventHandler) \
  T(ICoreWebView2NewBrowserVersionAvailableEventHandler) \
  T(ICoreWebView2NewWindowRequestedEventHandler) \
  T(ICoreWebView2PermissionRequestedEventHandler) \
  T(ICoreWebView2PointerInfo) \
  T(ICoreWebView2PrintSettings) \
  T(ICoreWebView2ProcessFailedEventHandler) \
  T(ICoreWebView2ProcessInfoCollection) \
  T(ICoreWebView2ProcessInfosChangedEventHandler) \
  T(ICoreWebView2ScriptDialogOpeningEventHandler) \
  T(ICoreWebView2Settings) \
  T(ICoreWebView2Settings2) \
  T(ICoreWebView2Settings3) \
  T(ICoreWebView2Settings4) \
  T(ICoreWebView2Settings5) \
  T(ICoreWebView2Settings6) \
  T(ICoreWebView2Settings7) \
  T(ICoreWebView2Settings8) \
  T(ICoreWebView2Settings9) \
  T(ICoreWebView2SourceChangedEventHandler) \
  T(ICoreWebView2WebMessageReceivedEventArgs) \
  T(ICoreWebView2WebMessageReceivedEventHandler) \
  T(ICoreWebView2WebResourceRequest) \
  T(ICoreWebView2WebResourceRequestedEventHandler) \
  T(ICoreWebView2WebResourceResponse) \
  T(ICoreWebView2WindowCloseRequestedEventHandler) \
  T(ICoreWebView2ZoomFactorChangedEventHandler)

// A type of our declarations in the vendor's terms: each named WebView2
// type becomes the vendor's type of that name, through pointers and const.
template <typename Type>
struct InVendorTerms {
  using type = Type;
};
template <typename Type>
struct InVendorTerms<Type*> {
  using type = typename InVendorTerms<Type>::type*;
};
template <typename Type>
struct InVendorTerms<const Type> {
  using type = const typename InVendorTerms<Type>::type;
};
#define VENDOR_TYPE(name) \
  template <> \
  struct InVendorTerms<::name> { \
    using type = vendor::name; \
  };
// This has to stay ahead of the checks below: a specialisation may not follow a use that has
// already instantiated the general template for the same type. Types from the Windows headers need
// no entry, since those headers are included at global scope before WebView2.h, and both sides
// then share them.
TYPE_NAMES(VENDOR_TYPE)

// Our function's type in the vendor's terms.
template <typename Result, typename... Arguments>
struct InVendorTerms<Result(Arguments...)> {
  using type = typename InVendorTerms<Result>::type(typename InVendorTerms<Arguments>::type...);
};

// Our method's type as the vendor's vtable member of `VendorInterface`
// declares it: a function taking the object first.
template <typename Method, typename VendorInterface>
struct AsVendorMember;
// Takes a pointer to member function apart and rebuilds it as a C function pointer. For
// get_Settings, HRESULT (ICoreWebView2::*)(ICoreWebView2Settings**) becomes HRESULT
// (*)(vendor::ICoreWebView2*, vendor::ICoreWebView2Settings**), with STDMETHODCALLTYPE kept on
// both. Class is not used for the object parameter; the caller names the vendor's interface
// instead. A method type that does not fit this pattern leaves AsVendorMember undefined, which
// also stops the build.
template <typename Result, typename Class, typename... Arguments, typename VendorInterface>
struct AsVendorMember<Result (STDMETHODCALLTYPE Class::*)(Arguments...), VendorInterface> {
  using type = typename InVendorTerms<Result>::type(STDMETHODCALLTYPE*)(VendorInterface*,
                                                                        typename InVendorTerms<Arguments>::type...);
};

constexpr size_t slot_offset(size_t slot) { return slot * sizeof(void*); }

#define CHECK_SIGNATURE_AND_SLOT(context, Interface, slot, method) \
  static_assert(offsetof(vendor::Interface##Vtbl, method) == slot_offset(slot), \
                #Interface "::" #method ": the vendor's slot is not " #slot); \
  static_assert(std::is_same_v<AsVendorMember<decltype(&::Interface::method), vendor::Interface>::type, \
                               decltype(vendor::Interface##Vtbl::method)>, \
                #Interface "::" #method ": the signature differs from the vendor's");

#define CHECK_BASE_SLOT(Interface, Base, slot, method) \
  static_assert(offsetof(vendor::Interface##Vtbl, method) == slot_offset(slot), \
                #Interface ": the vendor's interface does not hold " #Base "::" #method " at slot " #slot);

#define CHECK_INTERFACE(Interface, Base, slot_count) \
  static_assert(std::is_base_of_v<::Base, ::Interface>, #Interface ": ours does not derive from " #Base); \
  static_assert(sizeof(vendor::Interface##Vtbl) == slot_offset(slot_count), \
                #Interface ": the vendor's interface has other than " #slot_count " slots"); \
  OWN_METHODS_##Base(CHECK_BASE_SLOT, Interface) OWN_METHODS_##Interface(CHECK_SIGNATURE_AND_SLOT, Interface)

// Everything here is checked by the compiler, so a mismatch means the test program does not build
// and the message names the interface or method.
INTERFACES(CHECK_INTERFACE)

static_assert(std::is_same_v<InVendorTerms<decltype(::CreateCoreWebView2EnvironmentWithOptions)>::type,
                             decltype(vendor::vendor_CreateCoreWebView2EnvironmentWithOptions)>,
              "CreateCoreWebView2EnvironmentWithOptions: the signature differs from the vendor's");

// The one enumeration whose values we declare.
static_assert(sizeof(::COREWEBVIEW2_MOVE_FOCUS_REASON) == sizeof(vendor::COREWEBVIEW2_MOVE_FOCUS_REASON));
// InVendorTerms pairs the enumerations by name alone, so the signature of MoveFocus would still
// match if the numbers differed; the values need assertions of their own. The cast to int avoids
// comparing enumerators of two different enumeration types.
static_assert(::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC ==
              static_cast<int>(vendor::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC));
static_assert(::COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT == static_cast<int>(vendor::COREWEBVIEW2_MOVE_FOCUS_REASON_NEXT));
static_assert(::COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS ==
              static_cast<int>(vendor::COREWEBVIEW2_MOVE_FOCUS_REASON_PREVIOUS));

struct InterfaceIds {
  const char* interface_name;
  const IID& ours;
  const IID& vendors;
};

#define INTERFACE_IDS(Interface, Base, slot_count) \
  InterfaceIds{#Interface, IID_OF<::Interface>, vendor::IID_##Interface},

const InterfaceIds INTERFACE_IDS_OF_ALL[] = {INTERFACES(INTERFACE_IDS)};

}  // namespace

TEST(WebView2DeclarationsAgainstTheVendorsHeader, EveryInterfaceHasTheVendorsIdentifier) {
  for (const InterfaceIds& ids : INTERFACE_IDS_OF_ALL) {
    // A byte comparison covers the whole identifier, since the fields of an IID (4, 2, 2 and 8
    // bytes) leave no padding between them. COM finds an interface by these 16 bytes, so one wrong
    // byte would ask for something else. EXPECT lets the loop go on and report every interface
    // that differs.
    EXPECT_EQ(std::memcmp(&ids.ours, &ids.vendors, sizeof(IID)), 0) << ids.interface_name;
  }
}
