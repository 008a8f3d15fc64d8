/*
 * Checks the conversion from logical to physical window sizes and the choice of call that makes
 * the process DPI aware. For the second, fake functions with the system signatures are passed in a
 * DpiAwarenessCalls; they log their use in file-level state, and the test compares that log with
 * the expected sequence. The real awareness of the test process is not touched by the fakes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window/toolkit/dpi.h"

TEST(PhysicalSize, IsTheLogicalSizeAtTheMonitorScaleRoundedHalfAwayFromZero) {
  struct Case {
    UINT dpi;
    LONG width;
    LONG height;
  };
  const Case cases[] = {
      {96, 1400, 900},    // 100 %
      {120, 1750, 1125},  // 125 %
      {144, 2100, 1350},  // 150 %
      {168, 2450, 1575},  // 175 %
      {192, 2800, 1800},  // 200 %
      {72, 1050, 675},    // 75 %
      {102, 1488, 956},   // 1487.5 rounds up, 956.25 down
      {108, 1575, 1013},  // 1012.5 rounds up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    const SIZE size = physical_size(SIZE{1400, 900}, scale_for_dpi(c.dpi));
    EXPECT_EQ(size.cx, c.width);
    EXPECT_EQ(size.cy, c.height);
  }
}

namespace {

// What the fake awareness calls were asked, and whether the first refuses
// per-monitor v2.
std::vector<std::string> calls_made;
// File-level state, because the fakes are passed as plain function pointers and can't carry data
// of their own.
bool refuse_v2 = false;

// Logs the request before answering, so a refused attempt shows up in the sequence too. The
// refusal applies to v2 alone; the older per-monitor context is accepted even then.
BOOL WINAPI fake_set_context(DPI_AWARENESS_CONTEXT context) {
  const bool v2 = context == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2;
  const bool v1 = context == DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE;
  calls_made.push_back(v2 ? "context v2" : v1 ? "context per-monitor" : "context other");
  return v2 && refuse_v2 ? FALSE : TRUE;
}

HRESULT WINAPI fake_set_awareness(PROCESS_DPI_AWARENESS awareness) {
  calls_made.push_back(awareness == PROCESS_PER_MONITOR_DPI_AWARE ? "awareness per-monitor" : "awareness other");
  return S_OK;
}

BOOL WINAPI fake_set_aware() {
  calls_made.push_back("system aware");
  return TRUE;
}

}  // namespace

TEST(DpiAwareness, TakesTheBestCallTheSystemHas) {
  struct Case {
    const char* system;
    DpiAwarenessCalls calls;
    bool refuses_v2;
    std::vector<std::string> expected;
  };
  // A null pointer stands for a call the system lacks. Exact sequences also show that nothing
  // further is tried after a success: with all three calls present and v2 accepted, the log holds
  // one entry.
  const Case cases[] = {
      {"per-monitor v2 accepted", {fake_set_context, fake_set_awareness, fake_set_aware}, false, {"context v2"}},
      {"per-monitor v2 refused",
       {fake_set_context, fake_set_awareness, fake_set_aware},
       true,
       {"context v2", "context per-monitor"}},
      {"no context call", {nullptr, fake_set_awareness, fake_set_aware}, false, {"awareness per-monitor"}},
      {"only system awareness", {nullptr, nullptr, fake_set_aware}, false, {"system aware"}},
      {"none at all", {nullptr, nullptr, nullptr}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    // The log outlives each case, so without this the entries of the previous case would be
    // compared as well.
    calls_made.clear();
    refuse_v2 = c.refuses_v2;
    make_process_dpi_aware(c.calls);
    EXPECT_EQ(calls_made, c.expected);
  }
}
