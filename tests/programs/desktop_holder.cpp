// Holds on to Wine's desktop for a whole test session (see
// scripts/wine-session.sh): Wine ends its desktop process a moment after the
// last program that uses the desktop, and the next program that needs a
// window starts a new one, which inherits that program's standard error.
#include <windows.h>

int main() {
  GetDesktopWindow();
  Sleep(INFINITE);
  return 0;
}
