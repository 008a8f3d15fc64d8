// The browser program of the stand-in runtime folder, so that the folder is
// laid out as a real fixed-version runtime. The vendor's loader does not look
// for it: a folder with the runtime library alone loads as well (see
// embedded_browser.cpp). The stand-in's browser runs inside the host's
// process, so this program only ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
