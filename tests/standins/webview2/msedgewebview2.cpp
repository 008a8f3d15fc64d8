// The browser program of the stand-in runtime folder. The vendor's loader
// looks for it beside EBWebView before it takes a folder for a runtime;
// the stand-in's browser runs inside the host's process, so this program
// only ends.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
