// The vendor's WebView2.h includes <EventToken.h>; mingw-w64 names that
// header in lower case, which matters on a case-sensitive file system.
#include <eventtoken.h>
