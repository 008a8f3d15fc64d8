#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One line of the stand-in WebView2 runtime's trace: the call (or event)
// and its arguments as written, e.g. Navigate "http://127.0.0.1:80/lum"
// gives {"Navigate", {"\"http://127.0.0.1:80/lum\""}}. Strings stay in their
// quoted form, so null and "" are told apart.
struct TraceCall {
  std::string name;
  std::vector<std::string> arguments;

  bool operator==(const TraceCall&) const = default;
};

// A traced call as the tests write the calls they expect.
inline TraceCall call(std::string name, std::vector<std::string> arguments = {}) {
  return TraceCall{std::move(name), std::move(arguments)};
}

// The trace file's calls in order; empty when there is no file.
std::vector<TraceCall> read_trace(const std::wstring& path);

// The calls with one of the names, in order.
std::vector<TraceCall> calls_named(const std::vector<TraceCall>& trace, std::initializer_list<std::string_view> names);

// Whether a call of that name is in the trace.
bool has_call(const std::vector<TraceCall>& trace, std::string_view name);

// The calls the stand-in refused because they came from another thread than
// the one that made the object (traced as "wrong thread <call>"), by name in
// order. Empty for a host that keeps to the runtime's thread rule.
std::vector<std::string> wrong_thread_calls(const std::vector<TraceCall>& trace);

// Text as the trace writes a string argument.
std::string traced(std::wstring_view text);

// Readable form of calls for failure messages, one per line.
std::string to_text(const std::vector<TraceCall>& calls);
