// The WebView2 floor: the minimal WebView2 host (web_view_host.cpp) alone,
// what every WebView2 host does before its page shows and nothing more.
#include "bench/web_view_floor.h"

#include "bench/web_view_host.h"

int main() { return run_web_view_host(WEB_VIEW_FLOOR_TITLE.data(), {}); }
