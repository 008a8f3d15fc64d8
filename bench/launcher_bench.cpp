// Times the launcher on the local path against the stand-in server and,
// through the vendor's WebView2 loader, the stand-in WebView2 runtime in the
// installation's webview2 folder, next to three floor programs of our own
// run on the same machine in the same run, all started from the launcher's
// installation directory: the minimal window program, the WebView2 floor
// (the minimal WebView2 host) and the matched floor (that host plus the
// calls the launcher must make on its window):
//   - the time from the server starting to listen to the window being
//     visible, for several listen delays of the server;
//   - the processor time the launcher used until then, and the wine
//     server's processor time meanwhile (less the share of this driver's own
//     look for the window);
//   - the processor time it uses while its window is open and nothing happens;
//   - its private memory at that point;
// and the launcher's figures as ratios to each floor's ("host_floor" in the
// names of the ratios to the WebView2 floor, "matched_floor" in those to the
// matched floor). The floors are described in docs/benchmarks.md.
//
//   launcher_bench.exe [repetitions [programs folder]]
//
// The programs folder holds the lumatrove.exe and the floor programs
// measured, all built with the same flags: scripts/bench names the bench
// preset's build, where they are built as the product ships (optimised for
// size, no debug sections). Without it, the ones beside this driver are
// measured. The server, the loader and the runtime are always this build's;
// the runtime's library is laid out stripped (bench/CMakeLists.txt).
//
// Prints every figure with its minimum, median and maximum, and one
// "BENCH name=... unit=..." line per figure for machines.
#include <windows.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/file_system.h"
#include "bench/figures.h"
#include "bench/matched_floor.h"
#include "bench/minimal_window.h"
#include "bench/web_view_floor.h"
#include "bench/window_watch.h"
#include "launcher/probe.h"
#include "server/readiness.h"
#include "standins/rove/switches.h"
#include "support/benchmarks/precise_time.h"
#include "support/benchmarks/process_usage.h"
#include "support/launcher/installation.h"
#include "support/launcher/loopback.h"
#include "support/launcher/online_service.h"
#include "support/web_view/standin_webview2.h"
#include "support/windows/window_driver.h"

namespace {

constexpr int DEFAULT_REPETITIONS = 15;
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
// How long the driver's look for a window that never shows is timed, for
// the wine server's time that the look itself costs.
constexpr DWORD POLLING_SPAN_MS = 1000;
// How long the local server started on its own is left to start and listen
// before the wine server's time is read: no look, nothing else asks.
constexpr DWORD SERVER_START_SPAN_MS = 1000;

struct Figures {
  struct PerDelay {
    unsigned delay_ms = 0;
    Samples after_ready_ms;
    Samples ready_to_connect_ms;
    Samples after_connect_ms;
    Samples after_start_ms;
    Samples processor_ms;
    Samples wine_server_ms;
    Samples with_wine_server_ms;
  };
  // A floor program's figures.
  struct Floor {
    Samples shown_ms;
    Samples processor_ms;
    Samples wine_server_ms;
    Samples with_wine_server_ms;
    Samples idle_processor_ms;
    Samples private_kib;
  };
  std::vector<PerDelay> delays;
  // In the order of FLOOR_PROGRAMS.
  std::array<Floor, 3> floors;
  Samples idle_processor_ms;
  Samples private_kib;
  // The wine server's processor time per second of the driver's look for a
  // window, with nothing else starting.
  Samples polling_wine_server_ms_per_s;
  // The wine server's processor time for the local server's start on its
  // own, up to its listening.
  Samples server_start_wine_server_ms;
};

// A floor program: its file name and window title, whether it shows a page
// (the stand-in's page window) once it is up, and how its figures are named:
// <figure_prefix>_<figure>, and the launcher's ratios to them
// <ratio>_<ratio_suffix>.
struct FloorProgram {
  std::wstring_view file_name;
  std::wstring_view title;
  bool shows_page;
  const char* figure_prefix;
  const char* ratio_suffix;  // empty: none
  const char* label;
  const char* ratio_label;
};

constexpr std::size_t MINIMAL = 0;
constexpr std::size_t MATCHED = 2;
constexpr std::array<FloorProgram, 3> FLOOR_PROGRAMS{{
    {MINIMAL_WINDOW_PROGRAM, MINIMAL_WINDOW_TITLE, false, "minimal", "", "Minimal program", "the minimal program's"},
    {WEB_VIEW_FLOOR_PROGRAM, WEB_VIEW_FLOOR_TITLE, true, "host_floor", "_host_floor", "Minimal WebView2 host",
     "the minimal WebView2 host's"},
    {MATCHED_FLOOR_PROGRAM, MATCHED_FLOOR_TITLE, true, "matched_floor", "_matched_floor", "Matched WebView2 floor",
     "the matched WebView2 floor's"},
}};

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

// The folder of the programs measured: the second argument (which the C
// runtime gives in the system's code page), or this driver's own build.
std::wstring programs_folder(int argc, char** argv) {
  if (argc < 3) {
    return build_directory();
  }
  const int length = MultiByteToWideChar(CP_ACP, 0, argv[2], -1, nullptr, 0);
  std::wstring folder(static_cast<std::size_t>(length > 0 ? length : 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, argv[2], -1, folder.data(), length);
  folder.resize(folder.size() - 1);
  return folder;
}

// The installation of the launcher from the programs folder, with the floor
// programs from the same folder laid out beside it, so that they start from
// the same kind of place and the WebView2 floors find the same loader and
// runtime as the launcher.
Installation bench_installation(const std::wstring& programs) {
  InstallationOptions layout;
  layout.launcher_program = programs + L"\\lumatrove.exe";
  for (const FloorProgram& floor : FLOOR_PROGRAMS) {
    layout.extra_files.push_back(programs + L"\\" + std::wstring(floor.file_name));
  }
  return Installation(layout);
}

// Puts the stripped copy of the stand-in runtime's library, which this build
// makes beside its programs, in place of the one the installation laid out.
bool use_stripped_runtime_library(const Installation& installation) {
  const std::wstring stripped = build_directory() + L"\\bench_runtime\\EmbeddedBrowserWebView.dll";
  const std::wstring laid_out = installation.directory() + L"\\webview2\\" + STANDIN_RUNTIME_LIBRARY;
  return CopyFileW(stripped.c_str(), laid_out.c_str(), FALSE) != 0;
}

ChildOptions launcher_options(const Installation& installation, unsigned server_delay_ms) {
  ChildOptions options = installation.launcher_options();
  options.environment[ROVE_LISTEN_DELAY_VARIABLE] = std::to_wstring(server_delay_ms);
  return options;
}

void forget_server_record(const Installation& installation) {
  DeleteFileW((installation.state_dir() + L"\\" + std::wstring(ROVE_RECORD_NAME)).c_str());
}

// Ends the launcher and waits until its job has ended the server too, so
// that nothing of one run is left running in the next.
void end_launcher(std::optional<WatchedProgram>& launcher, const std::optional<RoveRecord>& record) {
  std::optional<WatchedServer> server;
  if (record) {
    server.emplace(record->process_id);
  }
  launcher.reset();
  if (server && server->found() && !server->ended_within(SERVER_END_WAIT_MS)) {
    note("the server outlived its launcher");
  }
}

// The wine server's time during a start that was on the program's behalf:
// all of it, less what the driver's look for the window cost it over the
// start's length.
std::optional<double> wine_server_share(const std::optional<double>& during_start, double start_ms,
                                        const std::optional<double>& polling_ms_per_s) {
  if (!during_start || !polling_ms_per_s) {
    return std::nullopt;
  }
  return *during_start - *polling_ms_per_s * start_ms / 1000.0;
}

// The wine server's processor time per second of the driver's look for a
// window that never shows, in a program that has no window (the tests'
// long_running.exe): what the look costs before a program's first window
// exists, most of a start.
std::optional<double> polling_wine_server_ms_per_s() {
  ChildOptions options;
  options.program = build_directory() + L"\\long_running.exe";
  WatchedProgram program(options);
  if (!program.process().started()) {
    note("long_running.exe did not start");
    return std::nullopt;
  }
  // Its Linux process found and its threads followed, as in a start.
  static_cast<void>(wait_for_shown_window(program, L"no window has this title", IDLE_SETTLE_MS));
  const std::optional<double> before = wine_server_processor_ms();
  const std::uint64_t started = precise_system_time();
  static_cast<void>(wait_for_shown_window(program, L"no window has this title", POLLING_SPAN_MS));
  const double looked_ms = milliseconds_between(started, precise_system_time());
  const std::optional<double> after = wine_server_processor_ms();
  if (!before || !after || looked_ms <= 0) {
    return std::nullopt;
  }
  return (*after - *before) * 1000.0 / looked_ms;
}

// The wine server's processor time for the local server (rove.exe, a Wine
// program too) started on its own as the launcher starts it, up to its
// listening, less what the wine server does meanwhile with nothing started:
// the part of the launcher's share that the server asks for itself.
std::optional<double> server_start_wine_server_ms(const Installation& installation) {
  const std::optional<double> quiet_before = wine_server_processor_ms();
  Sleep(SERVER_START_SPAN_MS);
  const std::optional<double> quiet_after = wine_server_processor_ms();
  forget_server_record(installation);
  // A folder that cannot be made shows as a server that does not listen.
  static_cast<void>(create_directory_all(installation.state_dir()));
  ChildOptions options;
  options.program = installation.directory() + L"\\rove.exe";
  options.arguments = L"serve \"" + installation.assets_dir() + L"\" --addr 127.0.0.1 --port " +
                      std::to_wstring(unused_loopback_port()) + L" --state-dir \"" + installation.state_dir() + L"\"";
  const std::optional<double> before = wine_server_processor_ms();
  const ChildProcess server(options);
  Sleep(SERVER_START_SPAN_MS);
  const std::optional<double> after = wine_server_processor_ms();
  const std::optional<RoveRecord> record = wait_for_rove_record_that(
      installation.state_dir(), 0, [](const RoveRecord& written) { return written.listening_since.has_value(); });
  if (!server.started() || !record) {
    note("the server on its own did not listen in time");
    return std::nullopt;
  }
  if (!quiet_before || !quiet_after || !before || !after) {
    return std::nullopt;
  }
  return (*after - *before) - (*quiet_after - *quiet_before);
}

struct FloorStart {
  double shown_ms;
  double processor_ms;
  std::optional<double> wine_server_ms;
};

std::optional<FloorStart> time_floor_program(const Installation& installation, const FloorProgram& floor) {
  const std::uint64_t started = precise_system_time();
  WatchedProgram program(installation.program_options(std::wstring(floor.file_name)));
  const std::optional<WindowShown> shown = wait_for_shown_window(program, floor.title, WINDOW_WAIT_MS);
  if (!shown) {
    note("a floor program showed no window");
    return std::nullopt;
  }
  return FloorStart{milliseconds_between(started, shown->at), shown->processor_ms, shown->wine_server_ms};
}

// The program's processor time and the wine server's on its behalf.
std::optional<double> with_wine_server(double processor_ms, const std::optional<double>& wine_server_ms) {
  return wine_server_ms ? std::optional(processor_ms + *wine_server_ms) : std::nullopt;
}

void add_floor_start(Figures::Floor& figures, const std::optional<FloorStart>& start,
                     const std::optional<double>& polling_ms_per_s) {
  add_sample(figures.shown_ms, start ? std::optional(start->shown_ms) : std::nullopt);
  add_sample(figures.processor_ms, start ? std::optional(start->processor_ms) : std::nullopt);
  const std::optional<double> server =
      start ? wine_server_share(start->wine_server_ms, start->shown_ms, polling_ms_per_s) : std::nullopt;
  add_sample(figures.wine_server_ms, server);
  add_sample(figures.with_wine_server_ms, start ? with_wine_server(start->processor_ms, server) : std::nullopt);
}

struct LauncherStart {
  double after_ready_ms;
  double ready_to_connect_ms;
  double after_connect_ms;
  double after_start_ms;
  double processor_ms;
  std::optional<double> wine_server_ms;
};

std::optional<LauncherStart> time_launcher(const Installation& installation, unsigned server_delay_ms) {
  if (!online_port_free()) {
    return std::nullopt;
  }
  forget_server_record(installation);
  const std::uint64_t started = precise_system_time();
  std::optional<WatchedProgram> launcher(std::in_place, launcher_options(installation, server_delay_ms));
  if (!launcher->process().started()) {
    note("the launcher did not start");
    return std::nullopt;
  }
  const std::optional<WindowShown> shown = wait_for_shown_window(*launcher, LAUNCHER_TITLE, WINDOW_WAIT_MS);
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
                       milliseconds_between(started, shown->at),
                       shown->processor_ms,
                       shown->wine_server_ms};
}

void measure_starts(const Installation& installation, int repetitions, Figures& figures) {
  for (int repetition = 0; repetition < repetitions; ++repetition) {
    const std::optional<double> polling = polling_wine_server_ms_per_s();
    add_sample(figures.polling_wine_server_ms_per_s, polling);
    add_sample(figures.server_start_wine_server_ms, server_start_wine_server_ms(installation));
    for (Figures::PerDelay& per_delay : figures.delays) {
      for (std::size_t floor = 0; floor < FLOOR_PROGRAMS.size(); ++floor) {
        add_floor_start(figures.floors[floor], time_floor_program(installation, FLOOR_PROGRAMS[floor]), polling);
      }
      const std::optional<LauncherStart> launcher = time_launcher(installation, per_delay.delay_ms);
      const std::optional<double> server =
          launcher ? wine_server_share(launcher->wine_server_ms, launcher->after_start_ms, polling) : std::nullopt;
      add_sample(per_delay.wine_server_ms, server);
      add_sample(per_delay.with_wine_server_ms,
                 launcher ? with_wine_server(launcher->processor_ms, server) : std::nullopt);
      add_sample(per_delay.after_ready_ms, launcher ? std::optional(launcher->after_ready_ms) : std::nullopt);
      add_sample(per_delay.ready_to_connect_ms, launcher ? std::optional(launcher->ready_to_connect_ms) : std::nullopt);
      add_sample(per_delay.after_connect_ms, launcher ? std::optional(launcher->after_connect_ms) : std::nullopt);
      add_sample(per_delay.after_start_ms, launcher ? std::optional(launcher->after_start_ms) : std::nullopt);
      add_sample(per_delay.processor_ms, launcher ? std::optional(launcher->processor_ms) : std::nullopt);
    }
  }
}

// A program watched while it idles: whether it came up (its window shown,
// and its page too where it shows one) and its usage at the start and the
// end of the idle span.
struct IdleWatch {
  bool up = false;
  std::optional<ProcessUsage> before;
  std::optional<ProcessUsage> after;
};

IdleWatch watch_coming_up(WatchedProgram& program, std::wstring_view title, bool shows_page) {
  const std::optional<WindowShown> shown = wait_for_shown_window(program, title, WINDOW_WAIT_MS);
  IdleWatch watch;
  watch.up = shown && (!shows_page ||
                       wait_until([&shown] { return find_standin_page(shown->window) != nullptr; }, PAGE_WAIT_MS));
  return watch;
}

void add_idle_samples(const IdleWatch& watch, Samples& idle_processor_ms, Samples& private_kib) {
  const bool measured = watch.up && watch.before && watch.after;
  add_sample(idle_processor_ms,
             measured ? std::optional(watch.after->processor_ms - watch.before->processor_ms) : std::nullopt);
  add_sample(private_kib, measured ? std::optional(watch.after->private_kib) : std::nullopt);
}

// The launcher (with its page up) and the floor programs (the WebView2
// floors with their pages up), all with their windows open, left alone for
// IDLE_SPAN_MS.
void measure_idle(const Installation& installation, Figures& figures) {
  if (!online_port_free()) {
    add_idle_samples({}, figures.idle_processor_ms, figures.private_kib);
    for (Figures::Floor& floor : figures.floors) {
      add_idle_samples({}, floor.idle_processor_ms, floor.private_kib);
    }
    return;
  }
  forget_server_record(installation);
  std::vector<WatchedProgram> floors;
  for (const FloorProgram& floor : FLOOR_PROGRAMS) {
    floors.emplace_back(installation.program_options(std::wstring(floor.file_name)));
  }
  std::optional<WatchedProgram> launcher(std::in_place, launcher_options(installation, 0));
  std::array<IdleWatch, FLOOR_PROGRAMS.size()> floor_watches;
  bool floors_up = true;
  for (std::size_t floor = 0; floor < FLOOR_PROGRAMS.size(); ++floor) {
    floor_watches[floor] =
        watch_coming_up(floors[floor], FLOOR_PROGRAMS[floor].title, FLOOR_PROGRAMS[floor].shows_page);
    floors_up = floors_up && floor_watches[floor].up;
  }
  IdleWatch launcher_watch = watch_coming_up(*launcher, LAUNCHER_TITLE, true);
  const std::optional<RoveRecord> record = wait_for_rove_record(installation.state_dir(), RECORD_WAIT_MS);
  if (!launcher_watch.up || !floors_up) {
    note(!launcher_watch.up ? "the launcher's page never came up" : "a floor program did not come up");
  }
  std::vector<std::pair<WatchedProgram*, IdleWatch*>> watched{{&*launcher, &launcher_watch}};
  for (std::size_t floor = 0; floor < FLOOR_PROGRAMS.size(); ++floor) {
    watched.emplace_back(&floors[floor], &floor_watches[floor]);
  }
  Sleep(IDLE_SETTLE_MS);
  for (const auto& [program, watch] : watched) {
    watch->before = program->usage();
  }
  Sleep(IDLE_SPAN_MS);
  for (const auto& [program, watch] : watched) {
    watch->after = program->usage();
  }
  add_idle_samples(launcher_watch, figures.idle_processor_ms, figures.private_kib);
  for (std::size_t floor = 0; floor < FLOOR_PROGRAMS.size(); ++floor) {
    add_idle_samples(floor_watches[floor], figures.floors[floor].idle_processor_ms, figures.floors[floor].private_kib);
  }
  end_launcher(launcher, record);
}

std::string delay_qualifier(unsigned delay_ms) { return "delay=" + std::to_string(delay_ms); }

void print_ratio(const std::string& name, const std::string& qualifiers, const std::string& description,
                 const Samples& launcher, const Samples& floor) {
  if (const std::optional<double> ratio = ratio_of_medians(launcher, floor)) {
    print_value({name, qualifiers, "x", description}, *ratio);
  }
}

// The launcher's figure as ratios to each floor's.
void print_floor_ratios(const std::string& name, const std::string& qualifiers, const Samples& launcher,
                        const Figures& figures, Samples Figures::Floor::*figure, const std::string& note = "") {
  for (std::size_t floor = 0; floor < FLOOR_PROGRAMS.size(); ++floor) {
    print_ratio(name + FLOOR_PROGRAMS[floor].ratio_suffix, qualifiers,
                std::string("  ratio to ") + FLOOR_PROGRAMS[floor].ratio_label + note, launcher,
                figures.floors[floor].*figure);
  }
}

// Each floor's figure, named <prefix>_<name>; the page note is added to the
// description of the floors that show a page.
void print_floor_figures(const std::string& name, const std::string& qualifiers, const std::string& unit,
                         const std::string& description, const Figures& figures, Samples Figures::Floor::*figure,
                         const std::string& page_note = "") {
  for (std::size_t floor = 0; floor < FLOOR_PROGRAMS.size(); ++floor) {
    print_figure(
        {FLOOR_PROGRAMS[floor].figure_prefix + ("_" + name), qualifiers, unit,
         FLOOR_PROGRAMS[floor].label + (": " + description) + (FLOOR_PROGRAMS[floor].shows_page ? page_note : "")},
        figures.floors[floor].*figure);
  }
}

void print_start_figures(const Figures& figures) {
  const double quantum_ms = static_cast<double>(READY_INTERVAL.count());
  const Samples& minimal_shown_ms = figures.floors[MINIMAL].shown_ms;
  print_floor_figures("window_shown_ms", "", "ms", "start to visible window", figures, &Figures::Floor::shown_ms);
  print_value({"readiness_pause_ms", "", "ms", "Pause quantum of the readiness wait"}, quantum_ms);
  for (const Figures::PerDelay& per_delay : figures.delays) {
    const std::string delay = delay_qualifier(per_delay.delay_ms);
    const std::string label = " (server listen delay " + std::to_string(per_delay.delay_ms) + " ms)";
    print_figure({"window_after_ready_ms", delay, "ms", "Launcher: server listening to visible window" + label},
                 per_delay.after_ready_ms);
    print_ratio("window_after_ready_ratio", delay, "  ratio to the minimal program's start to window",
                per_delay.after_ready_ms, minimal_shown_ms);
    const std::optional<double> launcher_median = median_of(per_delay.after_ready_ms);
    const std::optional<double> minimal_median = median_of(minimal_shown_ms);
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
    // The launcher's start includes its wait for the server's readiness,
    // which no floor has: these ratios say what that wait costs, not what
    // the window costs.
    print_floor_ratios("start_with_server_wait_to_window_ratio", delay, per_delay.after_start_ms, figures,
                       &Figures::Floor::shown_ms, " (the launcher's includes its wait for the server)");
  }
}

// The launcher's samples of one figure at every delay, as one. It waits for
// the server without using the processor, so its starts at every delay are
// one sample, as many as each floor's.
Samples at_all_delays(const Figures& figures, Samples Figures::PerDelay::*figure) {
  Samples all_delays;
  for (const Figures::PerDelay& per_delay : figures.delays) {
    const Samples& samples = per_delay.*figure;
    all_delays.values.insert(all_delays.values.end(), samples.values.begin(), samples.values.end());
    all_delays.failed += samples.failed;
  }
  return all_delays;
}

// One processor-time figure up to the visible window: each floor's, the
// launcher's at all delays and at each, and its ratios to the floors'.
void print_processor_figure(const Figures& figures, const std::string& name, const std::string& what,
                            Samples Figures::Floor::*floor_figure, Samples Figures::PerDelay::*launcher_figure) {
  print_floor_figures(name + "_ms", "", "ms", what, figures, floor_figure);
  print_figure({name + "_ms", "delay=all", "ms", "Launcher: " + what + " (all delays)"},
               at_all_delays(figures, launcher_figure));
  print_floor_ratios(name + "_ratio", "delay=all", at_all_delays(figures, launcher_figure), figures, floor_figure);
  for (const Figures::PerDelay& per_delay : figures.delays) {
    const std::string delay = delay_qualifier(per_delay.delay_ms);
    print_figure({name + "_ms", delay, "ms",
                  "Launcher: " + what + " (server listen delay " + std::to_string(per_delay.delay_ms) + " ms)"},
                 per_delay.*launcher_figure);
    print_floor_ratios(name + "_ratio", delay, per_delay.*launcher_figure, figures, floor_figure);
  }
}

void print_processor_figures(const Figures& figures) {
  print_processor_figure(figures, "startup_cpu", "processor time up to its visible window",
                         &Figures::Floor::processor_ms, &Figures::PerDelay::processor_ms);
  print_figure({"polling_wine_server_cpu_ms_per_s", "", "ms",
                "Wine server: processor time per second of the driver's look for a window"},
               figures.polling_wine_server_ms_per_s);
  // The launcher's share holds what the server it starts (rove.exe, a Wine
  // program too) asks of the wine server before the window shows.
  print_processor_figure(figures, "startup_wine_server_cpu",
                         "the wine server's processor time up to its visible window, less the driver's look",
                         &Figures::Floor::wine_server_ms, &Figures::PerDelay::wine_server_ms);
  print_processor_figure(figures, "startup_cpu_with_wine_server",
                         "processor time up to its visible window with the wine server's",
                         &Figures::Floor::with_wine_server_ms, &Figures::PerDelay::with_wine_server_ms);
  print_figure({"server_start_wine_server_cpu_ms", "", "ms",
                "Wine server: processor time for the local server started on its own, up to its listening"},
               figures.server_start_wine_server_ms);
  // The launcher's own: its processor time and the wine server's share, less
  // the share that its local server asks for itself.
  const std::optional<double> launcher = median_of(at_all_delays(figures, &Figures::PerDelay::with_wine_server_ms));
  const std::optional<double> server = median_of(figures.server_start_wine_server_ms);
  const std::optional<double> floor = median_of(figures.floors[MATCHED].with_wine_server_ms);
  if (launcher && server && floor && *floor > 0) {
    print_value({"startup_cpu_with_own_wine_server_ratio_matched_floor", "delay=all", "x",
                 "Launcher: processor time up to its visible window with the wine server's, less the local server's "
                 "own share, to the matched floor's with the wine server's"},
                (*launcher - *server) / *floor);
  }
}

void print_idle_figures(const Figures& figures) {
  const std::string span = "span_s=" + std::to_string(IDLE_SPAN_MS / 1000);
  print_figure({"idle_cpu_ms", span, "ms", "Launcher: processor time over 10 s, window open, nothing happening"},
               figures.idle_processor_ms);
  print_floor_figures("idle_cpu_ms", span, "ms", "the same", figures, &Figures::Floor::idle_processor_ms,
                      ", its page up");
  print_figure({"private_memory_kib", "", "KiB", "Launcher: private memory at idle"}, figures.private_kib);
  print_floor_figures("private_memory_kib", "", "KiB", "private memory at idle", figures, &Figures::Floor::private_kib);
  print_floor_ratios("private_memory_ratio", "", figures.private_kib, figures, &Figures::Floor::private_kib);
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<int> repetitions = repetitions_argument(argc, argv, DEFAULT_REPETITIONS);
  if (!repetitions) {
    std::fprintf(stderr, "usage: launcher_bench [repetitions [programs folder]]\n");
    return 2;
  }
  const Installation installation = bench_installation(programs_folder(argc, argv));
  if (!installation.ready() || !use_stripped_runtime_library(installation)) {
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
