#pragma once

#include <windows.h>

#include <string>

// The system's description of an error code as the reports give it,
// "<description> (os error <code>)", with the description written out for
// each system the tests run on (Wine's and English Windows' message
// tables), so that the expectation does not repeat how the product reads
// it. Known for ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED and
// ERROR_INVALID_PARAMETER; any other code gives a text no report has.
std::string expected_os_error_text(DWORD code);
