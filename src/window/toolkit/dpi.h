#pragma once

#include <windows.h>
#include <shellscalingapi.h>

// The system's process-wide DPI awareness calls, each null where the system
// lacks it.
struct DpiAwarenessCalls {
  BOOL(WINAPI* set_context)(DPI_AWARENESS_CONTEXT);
  HRESULT(WINAPI* set_awareness)(PROCESS_DPI_AWARENESS);
  BOOL(WINAPI* set_aware)();
};

// The calls as this system offers them, looked up at run time.
DpiAwarenessCalls system_dpi_awareness_calls();

// Makes the process aware of each monitor's DPI with the best call there is:
// per-monitor v2, else per-monitor through the same call when v2 is refused;
// the older per-monitor call where the first does not exist; system-DPI
// awareness where neither does. Results are ignored.
void make_process_dpi_aware(const DpiAwarenessCalls& calls);

// A monitor's effective DPI over 96: 1.0 is 100 % scaling.
double scale_for_dpi(UINT dpi);

// The scale of the primary monitor (the one containing (0, 0)); 1.0 when the
// system cannot tell.
double primary_monitor_scale();

// A size in logical pixels in physical pixels at `scale`, each side rounded
// to the nearest pixel, halves away from zero.
SIZE physical_size(SIZE logical, double scale);
