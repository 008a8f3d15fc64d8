// Times the online probe's "no", called in this process, for the three ways
// the online service can be out of reach: a refused port, a name the
// resolver refuses before any query leaves the machine, and a peer that
// never answers (where the probe's own time-out decides).
//
//   probe_bench.exe [repetitions]
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "bench/figures.h"
#include "launcher/probe.h"
#include "launcher/sockets.h"
#include "support/launcher/loopback.h"

namespace {

constexpr int DEFAULT_REPETITIONS = 5;

// A 64-character label is longer than DNS allows, and .invalid never
// resolves: the resolver refuses the name without asking anyone.
const std::string UNRESOLVABLE_HOST = std::string(64, 'a') + ".invalid";

// The time the probe took, when its answer was no.
std::optional<double> time_to_no(std::string_view host, std::uint16_t port) {
  const auto start = std::chrono::steady_clock::now();
  const bool answer = probe_online(host, port);
  const std::chrono::duration<double, std::milli> taken = std::chrono::steady_clock::now() - start;
  if (answer) {
    std::fprintf(stderr, "probe_bench: the probe of %s:%u answered yes\n", std::string(host).c_str(),
                 static_cast<unsigned>(port));
    return std::nullopt;
  }
  return taken.count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<int> repetitions = repetitions_argument(argc, argv, DEFAULT_REPETITIONS);
  if (!repetitions) {
    std::fprintf(stderr, "usage: probe_bench [repetitions]\n");
    return 2;
  }
  // The socket library's one start is not part of any probe's time.
  ensure_socket_library();
  Samples refused;
  Samples unresolvable;
  Samples silent;
  for (int repetition = 0; repetition < *repetitions; ++repetition) {
    add_sample(refused, time_to_no("127.0.0.1", unused_loopback_port()));
    add_sample(unresolvable, time_to_no(UNRESOLVABLE_HOST, ONLINE_PORT));
    const SilentPeer peer;
    add_sample(silent, peer.listener.listening() ? time_to_no("127.0.0.1", peer.listener.port()) : std::nullopt);
  }
  print_figure({"probe_no_ms", "case=refused", "ms", "Probe: no for a refused port (expected: at once)"}, refused);
  print_figure({"probe_no_ms", "case=unresolvable", "ms", "Probe: no for an unresolvable name (expected: at once)"},
               unresolvable);
  print_figure({"probe_no_ms", "case=silent", "ms", "Probe: no for a peer that never answers (expected: about 2 s)"},
               silent);
  return 0;
}
