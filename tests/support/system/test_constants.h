#pragma once

#include <windows.h>

#include <string>

// Values the tests share.

// How long tests wait for what they watch from outside. Generous bounds
// that show a behaviour (Wine on a busy machine can be slow), never a
// measure of speed.

// For a started program to reach a state: its window, its record, or its
// end when it ends by itself.
inline constexpr DWORD START_WAIT_MS = 30000;
// For an event to follow an action on a running program.
inline constexpr DWORD EVENT_WAIT_MS = 10000;
// For a program asked to end (or ended) to be gone.
inline constexpr DWORD END_WAIT_MS = 15000;

// The window class of the web view's host window, the main window's child
// that holds the page.
inline constexpr wchar_t WEB_VIEW_HOST_CLASS_NAME[] = L"LumatroveWebViewHost";

// The status of a process ended by the fast-fail instruction (a fatal
// stop), STATUS_STACK_BUFFER_OVERRUN.
inline constexpr DWORD STATUS_FAST_FAIL = 0xC0000409;

// The exit code of a server ended by the launcher's close handler.
inline constexpr DWORD CLOSED_BY_HANDLER = 1;
// Under Wine, the exit code of a server ended by the job's kill-on-close
// with the launcher. Windows' is not established: elsewhere a test checks
// only that the server ended with its launcher, not before.
inline constexpr DWORD ENDED_BY_JOB = 0;

// A path component of 100 letters: three of them make a path longer than
// MAX_PATH.
inline std::wstring long_component(wchar_t letter) { return std::wstring(100, letter); }
