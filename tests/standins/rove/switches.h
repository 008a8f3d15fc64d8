#pragma once

// The test switches of the stand-in local server (rove.cpp), read from its
// own environment when it starts.

// "<n>": wait n milliseconds after writing the record before listening.
inline constexpr wchar_t ROVE_LISTEN_DELAY_VARIABLE[] = L"ROVE_STANDIN_LISTEN_DELAY_MS";
// "<code>": exit with that status right after writing the record, without
// listening.
inline constexpr wchar_t ROVE_EXIT_AT_ONCE_VARIABLE[] = L"ROVE_STANDIN_EXIT_AT_ONCE";
// "<dir>": write the record into <dir> instead of the state directory (for a
// state directory that cannot hold it, or whose contents a test compares).
inline constexpr wchar_t ROVE_RECORD_DIR_VARIABLE[] = L"ROVE_STANDIN_RECORD_DIR";
// "<n>": write the record (without a bound port) before binding, wait n
// milliseconds, then bind and write it again: a test learns the port in time
// to take it first.
inline constexpr wchar_t ROVE_BIND_DELAY_VARIABLE[] = L"ROVE_STANDIN_BIND_DELAY_MS";
// "<path>": wait after writing the record until the file <path> exists
// before listening: a test that opens the server first holds on to it even
// when the launcher ends, and the job with it, as soon as the server listens.
inline constexpr wchar_t ROVE_LISTEN_AFTER_VARIABLE[] = L"ROVE_STANDIN_LISTEN_AFTER";
// "1": crash with an unhandled access violation when the first request
// arrives (a bare connect, as the launcher's readiness wait makes, is no
// request).
inline constexpr wchar_t ROVE_CRASH_ON_REQUEST_VARIABLE[] = L"ROVE_STANDIN_CRASH_ON_REQUEST";
