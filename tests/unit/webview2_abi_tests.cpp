// Checks our WebView2 declarations against the runtime's ABI, independently
// of any runtime: calls through the declared interfaces land on fake
// objects whose vtable entries record the slot they sit in. The slots are
// those of the slot table (support/web_view/webview2_method_slots.h), which the
// vendor's-header tests check against the vendor's WebView2.h.
#include <gtest/gtest.h>

#include <array>

#include "support/web_view/slot_recording.h"
#include "support/web_view/webview2_method_slots.h"
#include "window/web_view/webview2_interfaces.h"

namespace {

// Calls `method` on `object` with a value-initialised argument of each type.
template <typename Interface, typename Result, typename Class, typename... Arguments>
void call_with_defaults(Interface* object, Result (STDMETHODCALLTYPE Class::*method)(Arguments...)) {
  static_cast<void>((object->*method)(Arguments{}...));
}

struct MethodSlot {
  const char* interface_name;
  const char* method;
  // Counted from the start of the whole inheritance chain. A derived interface appends its methods
  // to those of its base, so put_IsPinchZoomEnabled has slot 30 both through
  // ICoreWebView2Settings5 and through ICoreWebView2Settings9.
  size_t slot;
  // A plain function pointer is enough, because the lambdas in the table capture nothing. Their
  // arguments are mostly null or zero: what counts is the slot the call lands in, not what it is
  // given.
  void (*call)();
};

// Every method of the slot table, called through its own interface, and
// IUnknown's three through each interface (by hand: QueryInterface has a
// template overload, so it has no one member pointer).
#define METHOD_SLOT(context, Interface, slot, method) \
  MethodSlot{#Interface, #method, slot, [] { call_with_defaults(fake<::Interface>(), &::Interface::method); }},
#define METHOD_SLOTS_OF(Interface, Base, slot_count) \
  MethodSlot{#Interface, "QueryInterface", 0, [] { fake<::Interface>()->QueryInterface(IID_OF<IUnknown>, nullptr); }}, \
      MethodSlot{#Interface, "AddRef", 1, [] { fake<::Interface>()->AddRef(); }}, \
      MethodSlot{#Interface, "Release", 2, [] { fake<::Interface>()->Release(); }}, \
      OWN_METHODS_##Interface(METHOD_SLOT, Interface)

const MethodSlot METHOD_SLOTS[] = {INTERFACES(METHOD_SLOTS_OF)};

// Stubs with the real parameter lists, for the by-value arguments.
RECT received_bounds{};
// The stubs below are plain functions without state of their own, so they leave what they received
// in these variables and the test reads them after the call. The zero start differs from the zoom
// the test passes, so a stub that was never reached is noticed.
double received_zoom = 0;
INT64 received_token = 0;

// A COM method receives its object pointer as a hidden first argument. A free function with a
// leading void* and the same calling convention can therefore stand in a vtable slot. The RECT
// arrives by value here, so a declaration that passed it in another way would leave other numbers
// in received_bounds.
HRESULT STDMETHODCALLTYPE receive_bounds(void*, RECT bounds) {
  received_bounds = bounds;
  return S_OK;
}
// Covers a floating-point argument after a structure. On x64 a double travels in a different kind
// of register than integers do, so a zoom declared with another type would not arrive as the
// number that was passed. It writes the same received_bounds as receive_bounds, so the test has to
// check each call before it makes the next.
HRESULT STDMETHODCALLTYPE receive_bounds_and_zoom(void*, RECT bounds, double zoom) {
  received_bounds = bounds;
  received_zoom = zoom;
  return S_OK;
}
// The token is a structure around one 64-bit integer. The stub takes the structure itself, as the
// ABI does, and keeps the integer inside it.
HRESULT STDMETHODCALLTYPE receive_token(void*, EventRegistrationToken token) {
  received_token = token.value;
  return S_OK;
}

// An object whose vtable has one real stub at `slot`.
struct StubObject {
  // Fills the whole table with recording entries before the stub replaces one of them, so a call
  // that lands in a wrong slot still finds a function with an entry to run. The slot has to be
  // below SLOT_COUNT, because the array index is not checked.
  explicit StubObject(size_t slot, Slot stub) : table(recording_vtable(std::make_index_sequence<SLOT_COUNT>())) {
    table[slot] = stub;
    // The object points into this instance's own table. A copy would keep pointing at the table of
    // the instance it was copied from, so a StubObject should stay where it was made.
    object.vtable = table.data();
  }
  // Presents the fake as a COM interface, which to its caller is a pointer to an object that
  // starts with a vtable pointer. Nothing checks that the interface fits the stub: the caller must
  // choose one whose method at that slot has the stub's parameters. The pointer is good only as
  // long as the StubObject lives.
  template <typename Interface>
  Interface* as() {
    return reinterpret_cast<Interface*>(&object);
  }
  std::array<Slot, SLOT_COUNT> table;
  FakeObject object{};
};

// RECT is a plain C structure without an equality operator, so the four edges are compared one by
// one.
bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

TEST(WebView2Declarations, CallsLandInTheRuntimesVtableSlots) {
  for (const MethodSlot& method : METHOD_SLOTS) {
    called_slot = SIZE_MAX;
    method.call();
    EXPECT_EQ(called_slot, method.slot) << method.interface_name << "::" << method.method;
  }
}

// Checks what the slot test cannot see: that arguments arrive whole. The recording entries note
// only where a call landed, so here one slot at a time gets a stub that reads its parameters. The
// slots 6, 11 and 35 are those of the same methods in SLOT_CASES and have to agree with that
// table.
TEST(WebView2Declarations, PassStructuresByValue) {
  StubObject bounds(6, reinterpret_cast<Slot>(&receive_bounds));
  // Four different edges, so that swapped or shifted fields cannot go unnoticed.
  bounds.as<ICoreWebView2Controller>()->put_Bounds(RECT{1, 2, 3, 4});
  EXPECT_TRUE(same_rect(received_bounds, RECT{1, 2, 3, 4}));

  StubObject bounds_and_zoom(11, reinterpret_cast<Slot>(&receive_bounds_and_zoom));
  // The negative edge shows that the sign survives, and the new rectangle differs from the one the
  // previous call left behind. A zoom of 1.25 has an exact binary form, so the comparison below
  // can be exact.
  bounds_and_zoom.as<ICoreWebView2Controller>()->SetBoundsAndZoomFactor(RECT{-5, 0, 800, 600}, 1.25);
  EXPECT_TRUE(same_rect(received_bounds, RECT{-5, 0, 800, 600}));
  EXPECT_EQ(received_zoom, 1.25);

  StubObject token(35, reinterpret_cast<Slot>(&receive_token));
  // All eight bytes differ, so a token cut to 32 bits, which would arrive as 0x55667788, or one
  // with its halves swapped would fail the check.
  token.as<ICoreWebView2>()->remove_WebMessageReceived(EventRegistrationToken{0x1122334455667788});
  EXPECT_EQ(received_token, 0x1122334455667788);
}

// The sizes decide how these types are passed and where the fields and arguments after them lie.
// BOOL is a 32-bit integer, unlike the one-byte C++ bool, RECT is four 32-bit edges and the token
// is a single 64-bit integer.
TEST(WebView2Declarations, ValueTypesHaveTheRuntimesSizes) {
  EXPECT_EQ(sizeof(BOOL), 4u);
  EXPECT_EQ(sizeof(RECT), 16u);
  EXPECT_EQ(sizeof(EventRegistrationToken), 8u);
  // An enumeration crosses the ABI as a 32-bit integer, so a smaller underlying type in the
  // declaration would not match.
  EXPECT_EQ(sizeof(COREWEBVIEW2_MOVE_FOCUS_REASON), 4u);
}

// Compares each declared interface id with its text form. Ids are what QueryInterface goes by:
// with a wrong digit, an interface that exists would be reported as not supported, although its
// slots and parameters were declared correctly.
TEST(WebView2Declarations, InterfaceIdsMatchTheirGuidTexts) {
  struct IdCase {
    const char* name;
    // A reference, so the comparison reads the declared constant itself.
    const IID& id;
    const wchar_t* text;
  };
  // Each numbered interface has an id of its own, also where it only extends the one before, so
  // the environment and settings chains are listed step by step. An interface added to the
  // declarations needs a row here to be covered.
  const IdCase cases[] = {
      {"EnvironmentCompletedHandler", IID_OF<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>,
       L"{4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}"},
      {"ControllerCompletedHandler", IID_OF<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>,
       L"{6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}"},
      {"AddScriptCompletedHandler", IID_OF<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>,
       L"{B99369F3-9B11-47B5-BC6F-8E7895FCEA17}"},
      {"WebMessageReceivedEventHandler", IID_OF<ICoreWebView2WebMessageReceivedEventHandler>,
       L"{57213F19-00E6-49FA-8E07-898EA01ECBD2}"},
      {"WindowCloseRequestedEventHandler", IID_OF<ICoreWebView2WindowCloseRequestedEventHandler>,
       L"{5C19E9E0-092F-486B-AFFA-CA8231913039}"},
      {"EnvironmentOptions", IID_OF<ICoreWebView2EnvironmentOptions>, L"{2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}"},
      {"Environment", IID_OF<ICoreWebView2Environment>, L"{B96D755E-0319-4E92-A296-23436F46A1FC}"},
      {"Environment2", IID_OF<ICoreWebView2Environment2>, L"{41F3632B-5EF4-404F-AD82-2D606C5A9A21}"},
      {"Environment3", IID_OF<ICoreWebView2Environment3>, L"{80A22AE3-BE7C-4CE2-AFE1-5A50056CDEEB}"},
      {"Environment4", IID_OF<ICoreWebView2Environment4>, L"{20944379-6DCF-41D6-A0A0-ABC0FC50DE0D}"},
      {"Environment5", IID_OF<ICoreWebView2Environment5>, L"{319E423D-E0D7-4B8D-9254-AE9475DE9B17}"},
      {"Environment6", IID_OF<ICoreWebView2Environment6>, L"{E59EE362-ACBD-4857-9A8E-D3644D9459A9}"},
      {"Environment7", IID_OF<ICoreWebView2Environment7>, L"{43C22296-3BBD-43A4-9C00-5C0DF6DD29A2}"},
      {"Environment8", IID_OF<ICoreWebView2Environment8>, L"{D6EB91DD-C3D2-45E5-BD29-6DC2BC4DE9CF}"},
      {"Environment9", IID_OF<ICoreWebView2Environment9>, L"{F06F41BF-4B5A-49D8-B9F6-FA16CD29F274}"},
      {"Environment10", IID_OF<ICoreWebView2Environment10>, L"{EE0EB9DF-6F12-46CE-B53F-3F47B9C928E0}"},
      {"ControllerOptions", IID_OF<ICoreWebView2ControllerOptions>, L"{12AAE616-8CCB-44EC-BCB3-EB1831881635}"},
      {"Controller", IID_OF<ICoreWebView2Controller>, L"{4D00C0D1-9434-4EB6-8078-8697A560334F}"},
      {"CoreWebView2", IID_OF<ICoreWebView2>, L"{76ECEACB-0462-4D94-AC83-423A6793775E}"},
      {"Settings", IID_OF<ICoreWebView2Settings>, L"{E562E4F0-D7FA-43AC-8D71-C05150499F00}"},
      {"Settings2", IID_OF<ICoreWebView2Settings2>, L"{EE9A0F68-F46C-4E32-AC23-EF8CAC224D2A}"},
      {"Settings3", IID_OF<ICoreWebView2Settings3>, L"{FDB5AB74-AF33-4854-84F0-0A631DEB5EBA}"},
      {"Settings4", IID_OF<ICoreWebView2Settings4>, L"{CB56846C-4168-4D53-B04F-03B6D6796FF2}"},
      {"Settings5", IID_OF<ICoreWebView2Settings5>, L"{183E7052-1D03-43A0-AB99-98E043B66B39}"},
      {"Settings6", IID_OF<ICoreWebView2Settings6>, L"{11CB3ACD-9BC8-43B8-83BF-F40753714F87}"},
      {"Settings7", IID_OF<ICoreWebView2Settings7>, L"{488DC902-35EF-42D2-BC7D-94B65C4BC49C}"},
      {"Settings8", IID_OF<ICoreWebView2Settings8>, L"{9E6B0E8F-86AD-4E81-8147-A9B5EDB68650}"},
      {"Settings9", IID_OF<ICoreWebView2Settings9>, L"{0528A73B-E92D-49F4-927A-E547DDDAA37D}"},
      {"WebMessageReceivedEventArgs", IID_OF<ICoreWebView2WebMessageReceivedEventArgs>,
       L"{0F99A40C-E962-4207-9E92-E3D542EFF849}"},
      {"IUnknown", IID_OF<IUnknown>, L"{00000000-0000-0000-C000-000000000046}"},
  };
  for (const IdCase& c : cases) {
    IID parsed{};
    // A text that does not parse says nothing about the declared id, so the test stops at once
    // instead of comparing an unusable value. IIDFromString expects the braces around the text.
    ASSERT_EQ(IIDFromString(c.text, &parsed), S_OK) << c.name;
    // Compares all 16 bytes. A mismatch lets the loop go on, so each wrong id is reported under
    // its own name.
    EXPECT_TRUE(parsed == c.id) << c.name;
  }
}
