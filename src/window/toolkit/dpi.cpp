/*
 * Picks the strongest DPI awareness call among those found at run time, and turns logical sizes
 * into physical ones. The calls travel as a struct of pointers, which keeps the choice separate
 * from the lookup. Without a readable monitor DPI the scale falls back to 1.0, so sizes pass
 * unchanged.
 */
#include "window/toolkit/dpi.h"

#include <cmath>

#include "base/system_function.h"

namespace {

constexpr double DEFAULT_DPI = 96.0;

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

// Rounds instead of truncating: at scale 1.25, 801 becomes 1001.25 and gives 1001, while 802
// becomes 1002.5 and gives 1003.
LONG scaled(LONG logical, double scale) { return static_cast<LONG>(std::lround(static_cast<double>(logical) * scale)); }

}  // namespace

DpiAwarenessCalls system_dpi_awareness_calls() {
  return DpiAwarenessCalls{
      loaded_system_function<decltype(DpiAwarenessCalls::set_context)>("user32", "SetProcessDpiAwarenessContext"),
      system_library_function<decltype(DpiAwarenessCalls::set_awareness)>(L"shcore.dll", "SetProcessDpiAwareness"),
      loaded_system_function<decltype(DpiAwarenessCalls::set_aware)>("user32", "SetProcessDPIAware"),
  };
}

void make_process_dpi_aware(const DpiAwarenessCalls& calls) {
  if (calls.set_context != nullptr) {
    if (!calls.set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) {
      calls.set_context(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    }
  } else if (calls.set_awareness != nullptr) {
    calls.set_awareness(PROCESS_PER_MONITOR_DPI_AWARE);
  } else if (calls.set_aware != nullptr) {
    calls.set_aware();
  }
}

double scale_for_dpi(UINT dpi) { return static_cast<double>(dpi) / DEFAULT_DPI; }

double primary_monitor_scale() {
  // Looked up at run time, since a Windows without this function could not load a program that
  // imports it.
  const auto get_dpi_for_monitor = system_library_function<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
  if (get_dpi_for_monitor == nullptr) {
    return 1.0;
  }
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  UINT dpi_x = 0;
  UINT dpi_y = 0;
  if (FAILED(get_dpi_for_monitor(primary, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y))) {
    return 1.0;
  }
  // The horizontal value stands for both axes: 144 gives 1.5.
  return scale_for_dpi(dpi_x);
}

SIZE physical_size(SIZE logical, double scale) { return SIZE{scaled(logical.cx, scale), scaled(logical.cy, scale)}; }
