// Times the readiness wait, called in this process, under Windows' timing of
// a refused loopback connect (the socket seam's model, RefusalTiming::windows
// in tests/support/seam/socket_spy.h): against a loopback server that starts
// listening 100 ms, 300 ms or 1 s after the wait begins, and one that never
// does; each with the wait's request for no SYN retransmissions taken, and
// without it (the request refused with WSAEOPNOTSUPP, as by a system that
// does not know it, so every refusal takes Windows' 2 s).
//
//   readiness_bench.exe [repetitions]
// (default 3). The wait for a server that never listens, without the
// request, takes about 129 s and is timed once whatever the count.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "bench/figures.h"
#include "launcher/sockets.h"
#include "server/readiness.h"
#include "support/launcher/loopback.h"
#include "support/seam/socket_spy.h"

namespace {

using std::chrono::milliseconds;

constexpr int DEFAULT_REPETITIONS = 3;
// More requests than the longest wait makes: every one of them refused.
constexpr int EVERY_REQUEST = 1000;

// The wait's time, in milliseconds, with a server that starts listening
// after `listen_after` (never for none).
double timed_wait(std::optional<milliseconds> listen_after, bool request_taken) {
  const std::uint16_t port = unused_loopback_port();
  const SocketFault refused_request =
      request_taken ? SocketFault{} : SocketFault{"WSAIoctl", 1, WSAEOPNOTSUPP, EVERY_REQUEST};
  const SocketSpy spy(refused_request, RefusalTiming::windows);
  const auto start = std::chrono::steady_clock::now();
  const std::optional<DelayedListener> listener =
      listen_after ? std::make_optional<DelayedListener>(port, *listen_after) : std::nullopt;
  wait_until_ready(port);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<int> repetitions = repetitions_argument(argc, argv, DEFAULT_REPETITIONS);
  if (!repetitions) {
    std::fprintf(stderr, "usage: readiness_bench [repetitions]\n");
    return 2;
  }
  // The socket library's one start is not part of any wait's time.
  ensure_socket_library();
  struct Server {
    const char* qualifier;
    const char* description;
    std::optional<milliseconds> listen_after;
  };
  const Server servers[] = {
      {"100", "listening after 100 ms", milliseconds(100)},
      {"300", "listening after 300 ms", milliseconds(300)},
      {"1000", "listening after 1 s", milliseconds(1000)},
      {"never", "never listening", std::nullopt},
  };
  for (const bool request_taken : {true, false}) {
    for (const Server& server : servers) {
      const int count = !request_taken && !server.listen_after ? 1 : *repetitions;
      Samples waits;
      for (int repetition = 0; repetition < count; ++repetition) {
        add_sample(waits, timed_wait(server.listen_after, request_taken));
      }
      const std::string with = request_taken ? "with" : "without";
      print_figure({"readiness_wait_windows_timing_ms",
                    std::string("listen_after=") + server.qualifier + " request=" + with, "ms",
                    "Readiness wait under Windows' refusal timing, server " + std::string(server.description) + ", " +
                        with + " the request for no SYN retransmissions"},
                   waits);
    }
  }
  return 0;
}
