/*
 * Reads a trace file into TraceCall values and picks calls out of them. read_trace loads the whole
 * file, cuts it at line feeds and gives each line to split_arguments; the first part becomes the
 * call's name and the rest its arguments. The filters and to_text work on such a list, read or
 * built by hand, and keep its order.
 */
#include "support/web_view/webview2_trace.h"

#include <algorithm>

#include "base/text.h"
#include "support/system/files.h"

namespace {

// Splits at spaces outside double quotes (a quote inside is escaped).
std::vector<std::string> split_arguments(std::string_view line) {
  std::vector<std::string> parts;
  std::string current;
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A backslash inside quotes takes the next character with it, so an escaped quote does not end
    // the string. Both characters are kept: escapes are passed on as written, not decoded.
    if (quoted && c == '\\' && i + 1 < line.size()) {
      current += c;
      current += line[++i];
      continue;
    }
    if (c == '"') {
      quoted = !quoted;
    }
    if (c == ' ' && !quoted) {
      // Nothing is collected after a leading space or between two spaces, so no empty part arises.
      // An empty string argument still counts, as its two quotes are in the part.
      if (!current.empty()) {
        parts.push_back(std::move(current));
        // A moved-from string has no specified value, so it is emptied before the next part.
        current.clear();
      }
      continue;
    }
    current += c;
  }
  if (!current.empty()) {
    parts.push_back(std::move(current));
  }
  return parts;
}

}  // namespace

std::vector<TraceCall> read_trace(const std::wstring& path) {
  std::vector<TraceCall> calls;
  const std::string text = read_file(path).value_or("");
  size_t start = 0;
  while (start < text.size()) {
    // Without a further line feed, find gives npos and min turns it into the text's size, so an
    // unended last line is read too.
    const size_t end = std::min(text.find('\n', start), text.size());
    std::vector<std::string> parts = split_arguments(std::string_view(text).substr(start, end - start));
    if (!parts.empty()) {
      TraceCall call{parts.front(), {}};
      call.arguments.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
      calls.push_back(std::move(call));
    }
    start = end + 1;
  }
  return calls;
}

std::vector<TraceCall> calls_named(const std::vector<TraceCall>& trace, std::initializer_list<std::string_view> names) {
  std::vector<TraceCall> found;
  for (const TraceCall& call : trace) {
    if (std::find(names.begin(), names.end(), call.name) != names.end()) {
      found.push_back(call);
    }
  }
  return found;
}

bool has_call(const std::vector<TraceCall>& trace, std::string_view name) {
  return std::any_of(trace.begin(), trace.end(), [&](const TraceCall& call) { return call.name == name; });
}

std::vector<std::string> wrong_thread_calls(const std::vector<TraceCall>& trace) {
  std::vector<std::string> calls;
  for (const TraceCall& call : trace) {
    // "wrong thread Navigate" was split into the name "wrong" and the arguments "thread" and
    // "Navigate", so the refused call's name is the second argument.
    if (call.name == "wrong" && call.arguments.size() == 2 && call.arguments[0] == "thread") {
      calls.push_back(call.arguments[1]);
    }
  }
  return calls;
}

std::string traced(std::wstring_view text) { return quoted_text(text); }

std::string to_text(const std::vector<TraceCall>& calls) {
  std::string text;
  for (const TraceCall& call : calls) {
    text += call.name;
    for (const std::string& argument : call.arguments) {
      text += " " + argument;
    }
    text += "\n";
  }
  return text;
}
