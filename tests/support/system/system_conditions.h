#pragma once

#include <windows.h>

#include <optional>
#include <string>

// Facts about the system the tests run on, for the few tests whose premise
// holds on one system only. Each test that asks one skips with a line that
// says why, so that a skip is never silent.

// Whether the tests run under Wine (ntdll exports wine_get_version there).
bool running_under_wine();

// Whether the test process itself belongs to a job. Every process it starts
// then belongs to that job too, so IsProcessInJob(child, nullptr) is true
// for every child and cannot tell whether the launcher contained it.
bool test_process_in_job();

// The version of the WebView2 runtime installed on this system, as the
// vendor's loader finds it without a private folder; none where there is
// none, or where this build has no vendor's loader.
std::optional<std::wstring> installed_webview2_runtime();

// Whether the system lets this process bring the window to the foreground
// (Windows' foreground lock may refuse a process that is not the one the
// user last worked with). Leaves the window in the foreground when it can;
// a change of the foreground may take a moment, so this waits for it.
bool foreground_available(HWND window);
