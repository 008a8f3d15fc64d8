// The vendor's WebView2.h includes "EventToken.h"; mingw-w64 names that
// header in lower case, which matters on a file system that keeps case. On
// one that ignores case (NTFS), <eventtoken.h> names this file itself, so it
// takes the system's header from the folders after its own, and only once.
#pragma once
#include_next <eventtoken.h>
