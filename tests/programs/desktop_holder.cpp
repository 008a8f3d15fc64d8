// Holds on to Wine's desktop for a whole test session (see
// scripts/wine-session.sh): Wine ends its desktop process a moment after the
// last program that uses the desktop, and the next program that needs a
// window starts a new one, which inherits that program's standard error.
// Once it holds the desktop it writes one line to its standard output, which
// the session waits for: a desktop that another program made and left before
// this one held it could end under the tests.
#include <windows.h>

int main() {
  GetDesktopWindow();
  constexpr char HOLDING[] = "holding the desktop\n";
  DWORD written = 0;
  static_cast<void>(WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), HOLDING, sizeof HOLDING - 1, &written, nullptr));
  Sleep(INFINITE);
  return 0;
}
