#include "window/web_view/message_wait.h"

#include <windows.h>

#include <optional>

void pump_messages_until(const bool& arrived, const bool& given_up) {
  std::optional<WPARAM> quit_code;
  MSG message{};
  while (!arrived && !given_up) {
    // GetMessageA fails (-1) only for an invalid window or message pointer,
    // neither of which it is given here.
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      quit_code = message.wParam;
    } else if (got > 0) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  if (quit_code) {
    PostQuitMessage(static_cast<int>(*quit_code));
  }
}
