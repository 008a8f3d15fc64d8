#pragma once

#include <string_view>

// The one-line report of a failed web view: "Error: <description>\n", on the
// standard error stream.
void write_error_report(std::string_view description);
