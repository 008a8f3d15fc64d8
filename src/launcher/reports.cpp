#include "launcher/reports.h"

#include <string>

#include "base/standard_error.h"

void write_error_report(std::string_view description) {
  std::string report = "Error: ";
  report += description;
  report += '\n';
  write_standard_error(report);
}
