/*
 * Turns window messages into toolkit events without a window or a message queue, by calling
 * event_for_message directly. The first test checks which kind of event, if any, comes of each
 * message; the second checks the values carried over from the message's parameters.
 */
#include <gtest/gtest.h>

#include "unit/event_recorder.h"
#include "window/toolkit/message_events.h"

namespace {

// A made-up handle: the translation has only to carry it along, and no call here needs a real
// window.
const HWND SOME_WINDOW = reinterpret_cast<HWND>(0x1234);

}  // namespace

TEST(MessageEvents, EachWindowMessageBecomesItsEventOrNone) {
  // An empty `kind` means that the message must give no event. WM_CLOSE is such a case here,
  // although a real window does report a close request.
  struct Case {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
    std::optional<std::string> kind;
  };
  const Case cases[] = {
      {WM_SIZE, SIZE_RESTORED, MAKELPARAM(1400, 900), "WindowResized"},
      {WM_MOVE, 0, MAKELPARAM(-8, -30), "WindowMoved"},
      {WM_SETFOCUS, 0, 0, "FocusChanged"},
      {WM_KILLFOCUS, 0, 0, "FocusChanged"},
      {WM_KEYDOWN, 'A', 1, "KeyboardInput"},
      {WM_SYSKEYDOWN, VK_F4, 1, "KeyboardInput"},
      {WM_CHAR, 'a', 1, "KeyboardInput"},
      {WM_MOUSEMOVE, 0, MAKELPARAM(5, 6), "MouseInput"},
      {WM_LBUTTONDOWN, MK_LBUTTON, 0, "MouseInput"},
      {WM_MOUSEWHEEL, 0, 0, "MouseInput"},
      {WM_MOUSEHWHEEL, 0, 0, "MouseInput"},
      {WM_DESTROY, 0, 0, "WindowDestroyed"},
      {WM_CLOSE, 0, 0, std::nullopt},
      {WM_PAINT, 0, 0, std::nullopt},
      {WM_SETTINGCHANGE, 0, 0, std::nullopt},
      {WM_NCMOUSEMOVE, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::optional<Event> event = event_for_message(SOME_WINDOW, c.message, c.wparam, c.lparam);
    // Fatal on a mismatch, so that below an event always has an expected kind to compare with.
    ASSERT_EQ(event.has_value(), c.kind.has_value());
    if (event) {
      EXPECT_EQ(event_name(*event), *c.kind);
    }
  }
}

TEST(MessageEvents, EventsCarryWhatTheMessageSays) {
  const auto resized = std::get<WindowResized>(*event_for_message(SOME_WINDOW, WM_SIZE, 0, MAKELPARAM(1400, 900)));
  EXPECT_EQ(resized.window, SOME_WINDOW);
  EXPECT_EQ(resized.client_size.cx, 1400);
  EXPECT_EQ(resized.client_size.cy, 900);

  // Each coordinate is a signed 16-bit half of the parameter. -8 is stored as 0xFFF8, which would
  // read as 65528 if taken as unsigned.
  const auto moved = std::get<WindowMoved>(*event_for_message(SOME_WINDOW, WM_MOVE, 0, MAKELPARAM(-8, -30)));
  EXPECT_EQ(moved.position.x, -8) << "positions left of or above the primary monitor are negative";
  EXPECT_EQ(moved.position.y, -30);

  EXPECT_TRUE(std::get<FocusChanged>(*event_for_message(SOME_WINDOW, WM_SETFOCUS, 0, 0)).focused);
  EXPECT_FALSE(std::get<FocusChanged>(*event_for_message(SOME_WINDOW, WM_KILLFOCUS, 0, 0)).focused);

  // The message number and both parameters must come through unchanged, so the handler can tell a
  // system key from a plain one.
  const auto key = std::get<KeyboardInput>(*event_for_message(SOME_WINDOW, WM_SYSKEYDOWN, VK_F4, 0x20000001));
  EXPECT_EQ(key.message, static_cast<UINT>(WM_SYSKEYDOWN));
  EXPECT_EQ(key.wparam, static_cast<WPARAM>(VK_F4));
  EXPECT_EQ(key.lparam, 0x20000001);
}
