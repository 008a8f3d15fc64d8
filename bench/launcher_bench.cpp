// Times the launcher on the local path against the stand-in server and the
// stand-in WebView2 runtime, next to a minimal window program of our own run
// on the same machine in the same run:
//   - the time from the server starting to listen to the window being
//     visible, for several listen delays of the server;
//   - the processor time the launcher used until then;
//   - the processor time it uses while its window is open and nothing happens;
//   - its private memory at that point.
//
//   launcher_bench.exe [repetitions]
//
// Prints every figure with its minimum, median and maximum, and one
// "BENCH name=... unit=..." line per figure for machines.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "bench/minimal_window.h"
#include "bench/window_watch.h"
#include "launcher/probe.h"
#include "server/readiness.h"
#include "support/installation.h"
#include "support/loopback.h"
#include "support/online_service.h"
#include "support/precise_time.h"
#include "support/process_usage.h"
#include "support/standin_webview2.h"
#include "support/window_driver.h"

namespace {

constexpr int DEFAULT_REPETITIONS = 5;
constexpr unsigned SERVER_DELAYS_MS[] = {0, 500, 1500};
constexpr DWORD WINDOW_WAIT_MS = 60000;
constexpr DWORD RECORD_WAIT_MS = 10000;
constexpr DWORD SERVER_END_WAIT_MS = 10000;
// Another worktree's test run may hold 127.0.0.1:443 for a while (its
// listener retries for 60 s); while it does, the launcher would go online.
constexpr DWORD ONLINE_PORT_WAIT_MS = 120000;
constexpr DWORD PAGE_WAIT_MS = 30000;
// After the page is up: time for the first paint and the show to settle.
constexpr DWORD IDLE_SETTLE_MS = 2000;
constexpr DWORD IDLE_SPAN_MS = 10000;

struct Figures {
  struct PerDelay {
    unsigned delay_ms = 0;
    Samples after_ready_ms;
    Samples ready_to_connect_ms;
    Samples after_connect_ms;
    Samples after_start_ms;
    Samples processor_ms;
  };
  std::vector<PerDelay> delays;
  Samples minimal_shown_ms;
  Samples minimal_processor_ms;
  Samples idle_processor_ms;
  Samples minimal_idle_processor_ms;
  Samples private_kib;
  Samples minimal_private_kib;
};

void note(const char* what) {
  std::fprintf(stderr, "launcher_bench: %s\n", what);
  std::fflush(stderr);
}

bool online_port_free() {
  const bool free = wait_until([] { return !connect_loopback(ONLINE_PORT).valid(); }, ONLINE_PORT_WAIT_MS);
  if (!free) {
    note("something keeps listening on 127.0.0.1:443: the launcher would go online; run skipped");
  }
  return free;
}

// The installation with the minimal program laid out beside the launcher, so
// that both start from the same kind of place.
Installation bench_installation() {
  InstallationOptions layout;
  layout.extra_files = {build_directory() + L"\\" + std::wstring(MINIMAL_WINDOW_PROGRAM)};
  return Installation(layout);
}

ChildOptions launcher_options(const Installation& installation, unsigned server_delay_ms) {
  ChildOptions options = installation.launcher_options();
  options.environment[L"ROVE_STANDIN_LISTEN_DELAY_MS"] = std::to_wstring(server_delay_ms);
  return options;
}

void forget_server_record(const Installation& installation) {
  DeleteFileW((installation.state_dir() + L"\\" + std::wstring(ROVE_RECORD_NAME)).c_str());
}

// Ends the launcher and waits until its job has ended the server too, so
// that nothing of one run is left running in the next.
void end_launcher(std::optional<ChildProcess>& launcher, const std::optional<RoveRecord>& record) {
  std::optional<WatchedServer> server;
  if (record) {
    server.emplace(record->process_id);
  }
  launcher.reset();
  if (server && server->found() && !server->ended_within(SERVER_END_WAIT_MS)) {
    note("the server outlived its launcher");
  }
}

struct MinimalStart {
  double shown_ms;
  double processor_ms;
};

std::optional<MinimalStart> time_minimal_program(const Installation& installation) {
  const std::uint64_t started = precise_system_time();
  ChildProcess program(installation.program_options(std::wstring(MINIMAL_WINDOW_PROGRAM)));
  const std::optional<WindowShown> shown =
      program.started() ? wait_for_shown_window(program.handle(), program.id(), MINIMAL_WINDOW_TITLE, WINDOW_WAIT_MS)
                        : std::nullopt;
  if (!shown) {
    note("the minimal program showed no window");
    return std::nullopt;
  }
  return MinimalStart{milliseconds_between(started, shown->at), shown->processor_ms};
}

struct LauncherStart {
  double after_ready_ms;
  double ready_to_connect_ms;
  double after_connect_ms;
  double after_start_ms;
  double processor_ms;
};

std::optional<LauncherStart> time_launcher(const Installation& installation, unsigned server_delay_ms) {
  if (!online_port_free()) {
    return std::nullopt;
  }
  forget_server_record(installation);
  const std::uint64_t started = precise_system_time();
  std::optional<ChildProcess> launcher(std::in_place, launcher_options(installation, server_delay_ms));
  if (!launcher->started()) {
    note("the launcher did not start");
    return std::nullopt;
  }
  const std::optional<WindowShown> shown =
      wait_for_shown_window(launcher->handle(), launcher->id(), LAUNCHER_TITLE, WINDOW_WAIT_MS);
  const std::optional<RoveRecord> record = wait_for_rove_record_that(
      installation.state_dir(), RECORD_WAIT_MS,
      [](const RoveRecord& written) { return written.listening_since && written.first_connection_at; });
  end_launcher(launcher, record);
  if (!shown) {
    note("the launcher showed no window");
    return std::nullopt;
  }
  if (!record) {
    note("the server never recorded that it listens and was connected to");
    return std::nullopt;
  }
  return LauncherStart{milliseconds_between(*record->listening_since, shown->at),
                       milliseconds_between(*record->listening_since, *record->first_connection_at),
                       milliseconds_between(*record->first_connection_at, shown->at),
                       milliseconds_between(started, shown->at), shown->processor_ms};
}

void measure_starts(const Installation& installation, int repetitions, Figures& figures) {
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    for (Figures::PerDelay& per_delay : figures.delays) {
      const std::optional<MinimalStart> minimal = time_minimal_program(installation);
      add_sample(figures.minimal_shown_ms, minimal ? std::optional(minimal->shown_ms) : std::nullopt);
      add_sample(figures.minimal_processor_ms, minimal ? std::optional(minimal->processor_ms) : std::nullopt);
      const std::optional<LauncherStart> launcher = time_launcher(installation, per_delay.delay_ms);
      add_sample(per_delay.after_ready_ms, launcher ? std::optional(launcher->after_ready_ms) : std::nullopt);
      add_sample(per_delay.ready_to_connect_ms, launcher ? std::optional(launcher->ready_to_connect_ms) : std::nullopt);
      add_sample(per_delay.after_connect_ms, launcher ? std::optional(launcher->after_connect_ms) : std::nullopt);
      add_sample(per_delay.after_start_ms, launcher ? std::optional(launcher->after_start_ms) : std::nullopt);
      add_sample(per_delay.processor_ms, launcher ? std::optional(launcher->processor_ms) : std::nullopt);
    }
  }
}

// The launcher (with its page up) and the minimal program, both with their
// windows open, left alone for IDLE_SPAN_MS.
void measure_idle(const Installation& installation, Figures& figures) {
  if (!online_port_free()) {
    for (Samples* samples : {&figures.idle_processor_ms, &figures.private_kib, &figures.minimal_idle_processor_ms,
                             &figures.minimal_private_kib}) {
      add_sample(*samples, std::nullopt);
    }
    return;
  }
  forget_server_record(installation);
  ChildProcess minimal(installation.program_options(std::wstring(MINIMAL_WINDOW_PROGRAM)));
  std::optional<ChildProcess> launcher(std::in_place, launcher_options(installation, 0));
  const std::optional<WindowShown> minimal_shown =
      minimal.started() ? wait_for_shown_window(minimal.handle(), minimal.id(), MINIMAL_WINDOW_TITLE, WINDOW_WAIT_MS)
                        : std::nullopt;
  const std::optional<WindowShown> shown =
      launcher->started() ? wait_for_shown_window(launcher->handle(), launcher->id(), LAUNCHER_TITLE, WINDOW_WAIT_MS)
                          : std::nullopt;
  const bool page_up =
      shown && wait_until([&shown] { return find_standin_page(shown->window) != nullptr; }, PAGE_WAIT_MS);
  const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), RECORD_WAIT_MS);
  if (!page_up || !minimal_shown) {
    note(page_up ? "the minimal program showed no window" : "the launcher's page never came up");
  }
  Sleep(IDLE_SETTLE_MS);
  const std::optional<ProcessUsage> before = process_usage(launcher->handle(), launcher->id());
  const std::optional<ProcessUsage> minimal_before = process_usage(minimal.handle(), minimal.id());
  Sleep(IDLE_SPAN_MS);
  const std::optional<ProcessUsage> after = process_usage(launcher->handle(), launcher->id());
  const std::optional<ProcessUsage> minimal_after = process_usage(minimal.handle(), minimal.id());
  const bool launcher_idle = page_up && before && after;
  const bool minimal_idle = minimal_shown && minimal_before && minimal_after;
  add_sample(figures.idle_processor_ms,
             launcher_idle ? std::optional(after->processor_ms - before->processor_ms) : std::nullopt);
  add_sample(figures.private_kib, launcher_idle ? std::optional(after->private_kib) : std::nullopt);
  add_sample(figures.minimal_idle_processor_ms,
             minimal_idle ? std::optional(minimal_after->processor_ms - minimal_before->processor_ms) : std::nullopt);
  add_sample(figures.minimal_private_kib, minimal_idle ? std::optional(minimal_after->private_kib) : std::nullopt);
  end_launcher(launcher, record);
}

std::string delay_qualifier(unsigned delay_ms) { return "delay=" + std::to_string(delay_ms); }

void print_ratio(const std::string& name, const std::string& qualifiers, const std::string& description,
                 const Samples& launcher, const Samples& minimal) {
  if (const std::optional<double> ratio = ratio_of_medians(launcher, minimal)) {
    print_value({name, qualifiers, "x", description}, *ratio);
  }
}

void print_start_figures(const Figures& figures) {
  const double quantum_ms = static_cast<double>(READY_INTERVAL.count());
  print_figure({"minimal_window_shown_ms", "", "ms", "Minimal program: start to visible window"},
               figures.minimal_shown_ms);
  print_value({"readiness_pause_ms", "", "ms", "Pause quantum of the readiness wait"}, quantum_ms);
  for (const Figures::PerDelay& per_delay : figures.delays) {
    const std::string delay = delay_qualifier(per_delay.delay_ms);
    const std::string label = " (server listen delay " + std::to_string(per_delay.delay_ms) + " ms)";
    print_figure({"window_after_ready_ms", delay, "ms", "Launcher: server listening to visible window" + label},
                 per_delay.after_ready_ms);
    print_ratio("window_after_ready_ratio", delay, "  ratio to the minimal program's start to window",
                per_delay.after_ready_ms, figures.minimal_shown_ms);
    const std::optional<double> launcher_median = median_of(per_delay.after_ready_ms);
    const std::optional<double> minimal_median = median_of(figures.minimal_shown_ms);
    if (launcher_median && minimal_median) {
      print_value({"window_after_ready_excess_ms", delay, "ms",
                   "  excess over the minimal program (allowed: up to the pause quantum)"},
                  *launcher_median - *minimal_median);
    }
    print_figure({"ready_to_first_connection_ms", delay, "ms",
                  "  of it: server listening to the launcher's connection (the pause quantum's share)"},
                 per_delay.ready_to_connect_ms);
    print_figure({"window_after_connection_ms", delay, "ms", "  of it: launcher's connection to visible window"},
                 per_delay.after_connect_ms);
    print_figure({"launcher_start_to_window_ms", delay, "ms", "Launcher: process start to visible window" + label},
                 per_delay.after_start_ms);
  }
}

void print_processor_figures(const Figures& figures) {
  print_figure({"minimal_startup_cpu_ms", "", "ms", "Minimal program: processor time up to its visible window"},
               figures.minimal_processor_ms);
  for (const Figures::PerDelay& per_delay : figures.delays) {
    const std::string delay = delay_qualifier(per_delay.delay_ms);
    print_figure({"startup_cpu_ms", delay, "ms",
                  "Launcher: processor time up to its visible window (server listen delay " +
                      std::to_string(per_delay.delay_ms) + " ms)"},
                 per_delay.processor_ms);
    print_ratio("startup_cpu_ratio", delay, "  ratio to the minimal program's", per_delay.processor_ms,
                figures.minimal_processor_ms);
  }
}

void print_idle_figures(const Figures& figures) {
  const std::string span = "span_s=" + std::to_string(IDLE_SPAN_MS / 1000);
  print_figure({"idle_cpu_ms", span, "ms", "Launcher: processor time over 10 s, window open, nothing happening"},
               figures.idle_processor_ms);
  print_figure({"minimal_idle_cpu_ms", span, "ms", "Minimal program: the same"}, figures.minimal_idle_processor_ms);
  print_figure({"private_memory_kib", "", "KiB", "Launcher: private memory at idle"}, figures.private_kib);
  print_figure({"minimal_private_memory_kib", "", "KiB", "Minimal program: private memory at idle"},
               figures.minimal_private_kib);
  print_ratio("private_memory_ratio", "", "  ratio of the launcher's to the minimal program's", figures.private_kib,
              figures.minimal_private_kib);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<int> repetitions = repetitions_argument(argc, argv, DEFAULT_REPETITIONS);
  if (!repetitions) {
    std::fprintf(stderr, "usage: launcher_bench [repetitions]\n");
    return 2;
  }
  const Installation installation = bench_installation();
  if (!installation.ready()) {
    note("could not lay out the installation");
    return 1;
  }
  Figures figures;
  for (const unsigned delay_ms : SERVER_DELAYS_MS) {
    Figures::PerDelay per_delay;
    per_delay.delay_ms = delay_ms;
    figures.delays.push_back(per_delay);
  }
  measure_starts(installation, *repetitions, figures);
  print_start_figures(figures);
  print_processor_figures(figures);
  for (int repetition = 0; repetition < *repetitions; ++repetition) {
    measure_idle(installation, figures);
  }
  print_idle_figures(figures);
  return 0;
}
