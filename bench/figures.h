#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a benchmark measured for one figure: one value per repetition.
struct Samples {
  std::vector<double> values;
  int failed = 0;  // repetitions that gave no value
};

// Adds the value of one repetition, or counts it as failed when there is none.
void add_sample(Samples& samples, const std::optional<double>& value);

struct Summary {
  double min = 0;
  double median = 0;
  double max = 0;
};

// Smallest, middle and largest value (the mean of the two middle ones for an
// even count); none for no values.
std::optional<Summary> summarize(std::vector<double> values);

// A figure's name and what qualifies it, as "key=value" pairs in the
// machine-readable line (for example "delay=500").
struct Figure {
  std::string name;
  std::string qualifiers;
  std::string unit;
  std::string description;  // for the reader
};

// Prints the figure for a reader, then one line
//   BENCH name=<name> <qualifiers> min=<..> median=<..> max=<..> runs=<n> unit=<unit>
// (with failed=<n> when repetitions gave no value).
void print_figure(const Figure& figure, const Samples& samples);

// Prints a single derived value the same two ways:
//   BENCH name=<name> <qualifiers> value=<..> unit=<unit>
void print_value(const Figure& figure, double value);

// A ratio of two medians; none when either is missing or the divisor is 0.
std::optional<double> ratio_of_medians(const Samples& numerator, const Samples& denominator);

// The median of the samples, none when there are none.
std::optional<double> median_of(const Samples& samples);

// A value as the lines print it: up to three decimals, no trailing zeros.
std::string number_text(double value);

// Reads the repetition count from the first argument, or gives the default;
// none for an argument that is not a positive count.
std::optional<int> repetitions_argument(int argc, char** argv, int default_count);
