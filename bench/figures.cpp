/*
 * Turns the values gathered over repeated runs into printed results. Samples fill up one
 * repetition at a time, are reduced to minimum, median and maximum only when printed or compared,
 * and go to stdout as a sentence for a reader followed by a BENCH line for machines. Missing
 * results travel as empty optionals, so a failed run never enters the statistics as a zero.
 */
#include "bench/figures.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

void add_sample(Samples& samples, const std::optional<double>& value) {
  if (value) {
    samples.values.push_back(*value);
  } else {
    ++samples.failed;
  }
}

std::optional<Summary> summarize(std::vector<double> values) {
  if (values.empty()) {
    return std::nullopt;
  }
  // The vector is a copy, so sorting leaves the caller's samples in run order.
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  // Five values give index 2; four give the mean of indexes 1 and 2.
  const double median = values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return Summary{values.front(), median, values.back()};
}

std::string number_text(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text(buffer);
  // The decimal point stops the trimming, so 100.000 becomes "100." and keeps its whole-number
  // zeros.
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') {
    text.pop_back();
  }
  // A tiny negative such as -0.0001 rounds to "-0.000" and is trimmed to "-0".
  return text == "-0" ? "0" : text;
}

namespace {

std::string with_qualifiers(const Figure& figure) {
  return figure.qualifiers.empty() ? figure.name : figure.name + " " + figure.qualifiers;
}

}  // namespace

void print_figure(const Figure& figure, const Samples& samples) {
  const std::optional<Summary> summary = summarize(samples.values);
  // Counts successful repetitions only; the failed ones are reported apart, so the attempts are
  // the sum of both.
  const std::string runs = std::to_string(samples.values.size());
  const std::string failed = samples.failed > 0 ? " failed=" + std::to_string(samples.failed) : "";
  if (!summary) {
    std::printf("%s: no value (%s runs failed)\n", figure.description.c_str(), std::to_string(samples.failed).c_str());
    std::printf("BENCH name=%s runs=0%s unit=%s\n", with_qualifiers(figure).c_str(), failed.c_str(),
                figure.unit.c_str());
  } else {
    std::printf("%s: min %s, median %s, max %s %s (%s runs)\n", figure.description.c_str(),
                number_text(summary->min).c_str(), number_text(summary->median).c_str(),
                number_text(summary->max).c_str(), figure.unit.c_str(), runs.c_str());
    std::printf("BENCH name=%s min=%s median=%s max=%s runs=%s%s unit=%s\n", with_qualifiers(figure).c_str(),
                number_text(summary->min).c_str(), number_text(summary->median).c_str(),
                number_text(summary->max).c_str(), runs.c_str(), failed.c_str(), figure.unit.c_str());
  }
  std::fflush(stdout);
}

void print_value(const Figure& figure, double value) {
  std::printf("%s: %s %s\n", figure.description.c_str(), number_text(value).c_str(), figure.unit.c_str());
  std::printf("BENCH name=%s value=%s unit=%s\n", with_qualifiers(figure).c_str(), number_text(value).c_str(),
              figure.unit.c_str());
  std::fflush(stdout);
}

std::optional<double> median_of(const Samples& samples) {
  const std::optional<Summary> summary = summarize(samples.values);
  if (!summary) {
    return std::nullopt;
  }
  return summary->median;
}

std::optional<double> ratio_of_medians(const Samples& numerator, const Samples& denominator) {
  const std::optional<double> top = median_of(numerator);
  const std::optional<double> bottom = median_of(denominator);
  // The emptiness tests come first because dereferencing an empty optional is undefined.
  if (!top || !bottom || *bottom == 0) {
    return std::nullopt;
  }
  return *top / *bottom;
}

std::optional<int> repetitions_argument(int argc, char** argv, int default_count) {
  if (argc < 2) {
    return default_count;
  }
  int count = 0;
  const char* const text = argv[1];
  const char* const end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, count);
  // The whole argument must be a number: "5x" stops early, an empty or overflowing one sets the
  // error, and "0" or "-3" parses but is below 1.
  if (error != std::errc() || stop != end || count < 1) {
    return std::nullopt;
  }
  return count;
}
