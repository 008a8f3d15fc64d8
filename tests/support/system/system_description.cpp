/*
 * Builds the expected text of a system error from a fixed table, choosing Wine's or Windows'
 * wording when called.
 */
#include "support/system/system_description.h"

#include <string_view>

#include "support/system/system_conditions.h"

namespace {

struct Description {
  DWORD code;
  std::string_view wine;
  std::string_view windows;
};

constexpr Description DESCRIPTIONS[] = {
    {ERROR_FILE_NOT_FOUND, "File not found.", "The system cannot find the file specified."},
    {ERROR_ACCESS_DENIED, "Access denied.", "Access is denied."},
    {ERROR_INVALID_PARAMETER, "Invalid parameter.", "The parameter is incorrect."},
};

}  // namespace

std::string expected_os_error_text(DWORD code) {
  const std::string suffix = " (os error " + std::to_string(code) + ")";
  for (const Description& description : DESCRIPTIONS) {
    if (description.code == code) {
      // Code 2 gives "File not found. (os error 2)" under Wine and "The system cannot find the
      // file specified. (os error 2)" on Windows.
      return std::string(running_under_wine() ? description.wine : description.windows) + suffix;
    }
  }
  return "(no fixed description)" + suffix;
}
