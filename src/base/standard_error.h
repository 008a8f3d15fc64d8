#pragma once

#include <string_view>

// Everything the program ever writes goes to the standard error stream, and
// only through this call. A missing or invalid stream, or a failed write,
// loses the text and changes nothing else.

// Writes the text: UTF-8 to a file or pipe, the same Unicode text to a console.
void write_standard_error(std::string_view utf8);
