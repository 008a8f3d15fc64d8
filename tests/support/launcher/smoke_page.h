#pragma once

#include <string_view>

// The smoke page: what the stand-in server serves at /lum for the tests that
// load it in a real page engine, and the requests that engine makes for it.
// Its script posts a message through the launcher's window.ipc, then closes
// the page. The page names its script by an absolute path: served at /lum
// (no trailing slash), a relative "ready.js" would resolve to /ready.js.

// The files laid out in the installation's assets directory.
inline constexpr std::wstring_view SMOKE_PAGE_FILE = L"index.html";
inline constexpr std::wstring_view SMOKE_SCRIPT_FILE = L"ready.js";

inline constexpr std::string_view SMOKE_PAGE =
    "<!doctype html><title>LUMATROVE smoke</title><script src=\"/lum/ready.js\"></script>\n";
inline constexpr std::string_view SMOKE_SCRIPT = "window.ipc.postMessage(\"ready\");\nwindow.close();\n";

// The paths of the requests that loading the page makes, in order.
inline constexpr std::string_view SMOKE_PAGE_PATH = "/lum";
inline constexpr std::string_view SMOKE_SCRIPT_PATH = "/lum/ready.js";
