#pragma once

#include <windows.h>

#include <string>

// The system's description of an error code as this test computes it:
// FormatMessageW's text without its trailing line break, in UTF-8, and the
// code in the form the reports give it: "<description> (os error <code>)".
std::string expected_os_error_text(DWORD code);
