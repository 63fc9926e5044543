// The integer reader console::try_get against the usual ways of reading
// integers from a C stream, on regular files in memory (the test support's
// streams from bytes):
//   plain: 10,000,000 random 32-bit integers in decimal, one per line;
//   mix:   1,000,000 lines of the full syntax (signs, underscores, based
//          literals, exponents), a tenth of them lines that the case table
//          says a read rejects, each thrown away with get_line as the
//          dialogue does;
//   rejected: 1,000,000 lines "abc", every answer rejected as the dialogue
//             meets it.
// One iteration reads a whole file. Repetitions are interleaved at random, and
// the table at the end gives the median rates and their ratios.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/integer_input.h"
#include "console/text_file.h"
#include "console/text_input.h"
#include "driver/rejected_answer.h"
#include "tests/support/byte_stream.h"
#include "tests/support/console_file.h"
#include "tests/support/current_file.h"
#include "tests/support/integer_cases.h"

namespace {

constexpr std::size_t plain_lines = 10'000'000;
constexpr std::size_t mix_lines = 1'000'000;
constexpr std::size_t rejected_lines = 1'000'000;

// A file in memory, read from its start by every iteration.
struct workload {
  test_support::owned_stream stream;
  std::size_t lines = 0;
  std::int64_t sum = 0;  // of the integers, to check every reader got them all

  [[nodiscard]] std::FILE* rewound() const {
    std::rewind(stream.get());
    return stream.get();
  }
};

void append_number(std::string& text, std::int64_t value, int base = 10) {
  std::array<char, 72> digits{};
  const auto [end, status] = std::to_chars(digits.begin(), digits.end(), value, base);
  text.append(digits.data(), end);
}

// Underscores between groups of `group` digits, counted from the right.
void append_grouped(std::string& text, std::string_view digits, std::size_t group) {
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % group == 0) {
      text.push_back('_');
    }
    text.push_back(digits[i]);
  }
}

std::uint32_t next(std::mt19937& random) { return static_cast<std::uint32_t>(random()); }

void count_items(benchmark::State& state, std::size_t per_iteration) {
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(per_iteration));
}

std::string digits_of(std::uint64_t value, int base, bool lower_case) {
  std::array<char, 72> digits{};
  const auto [end, status] = std::to_chars(digits.begin(), digits.end(), value, base);
  std::string text(digits.data(), end);
  if (!lower_case) {
    for (char& ch : text) {
      if (ch >= 'a' && ch <= 'f') {
        ch = static_cast<char>(ch - 'a' + 'A');
      }
    }
  }
  return text;
}

const workload& plain_file() {
  static const workload file = [] {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    workload made;
    std::string text;
    text.reserve(plain_lines * 12);
    for (std::size_t i = 0; i < plain_lines; ++i) {
      const std::int32_t value = any(random);
      append_number(text, value);
      text.push_back('\n');
      made.sum += value;
    }
    made.lines = plain_lines;
    made.stream = test_support::stream_holding(test_support::source::regular_file, text);
    return made;
  }();
  return file;
}

// The lines of the case table that a read rejects at once, each a whole line
// that nothing but the line end follows.
std::vector<std::string_view> lines_rejected_at_once() {
  std::vector<std::string_view> lines;
  for (const test_support::integer_case& row : test_support::integer_cases) {
    const std::size_t line_end = row.input.find_first_of("\n\r\f");
    if (row.outcome == test_support::integer_outcome::data_error &&
        row.only_on == test_support::input_class::any && line_end == row.input.size() - 1 &&
        row.input[line_end] == '\n') {
      lines.push_back(row.input.substr(0, line_end));
    }
  }
  return lines;
}

// Each answer the dialogue could meet; the bad ones fail on their first read
// and leave the rest of their line for get_line.
const workload& mix_file() {
  static const workload file = [] {
    const std::vector<std::string_view> bad = lines_rejected_at_once();
    std::mt19937 random(4711);
    workload made;
    std::string text;
    for (std::size_t i = 0; i < mix_lines; ++i) {
      const std::uint32_t draw = next(random);
      const bool negative = (draw & 1U) != 0;
      const bool lower_case = (draw & 2U) != 0;
      const std::string sign = negative ? "-" : ((draw & 4U) != 0 ? "+" : "");
      std::int64_t magnitude = 0;
      switch (draw % 100 / 10) {
        case 0:
          text.append(bad[(draw >> 8U) % bad.size()]);
          text.push_back('\n');
          continue;
        case 1:
        case 2:
        case 3:
          magnitude = next(random) & 0x7FFFFFFFU;
          text.append(sign);
          append_number(text, magnitude);
          break;
        case 4:
        case 5:
          magnitude = next(random) & 0x7FFFFFFFU;
          text.append(sign);
          append_grouped(text, digits_of(static_cast<std::uint64_t>(magnitude), 10, true), 3);
          break;
        case 6:
          magnitude = next(random) & 0x7FFFFFFFU;
          text.append(sign + "16#");
          append_grouped(text, digits_of(static_cast<std::uint64_t>(magnitude), 16, lower_case), 4);
          text.push_back('#');
          break;
        case 7: {
          magnitude = next(random) & 0xFFFFU;
          text.append(sign + ((draw & 8U) != 0 ? "2:" : "8:"));
          text.append(digits_of(static_cast<std::uint64_t>(magnitude), (draw & 8U) != 0 ? 2 : 8, true));
          text.push_back(':');
          break;
        }
        case 8: {
          const std::int64_t mantissa = next(random) % 100000;
          const std::uint32_t exponent = next(random) % 5;
          magnitude = mantissa;
          for (std::uint32_t k = 0; k < exponent; ++k) {
            magnitude *= 10;
          }
          text.append(sign);
          append_number(text, mantissa);
          text.append(lower_case ? "e" : "E+");
          append_number(text, exponent);
          break;
        }
        default: {
          const std::int64_t mantissa = next(random) % 4096;
          const std::uint32_t exponent = next(random) % 3;
          magnitude = mantissa;
          for (std::uint32_t k = 0; k < exponent; ++k) {
            magnitude *= 16;
          }
          text.append(sign + "16#" + digits_of(static_cast<std::uint64_t>(mantissa), 16, lower_case) + "#E");
          append_number(text, exponent);
          break;
        }
      }
      text.push_back('\n');
      made.sum += negative ? -magnitude : magnitude;
    }
    made.lines = mix_lines;
    made.stream = test_support::stream_holding(test_support::source::regular_file, text);
    return made;
  }();
  return file;
}

const workload& rejected_file() {
  static const workload file = [] {
    workload made;
    std::string text;
    for (std::size_t i = 0; i < rejected_lines; ++i) {
      text.append("abc\n");
    }
    made.lines = rejected_lines;
    made.stream = test_support::stream_holding(test_support::source::regular_file, text);
    return made;
  }();
  return file;
}

void finish(benchmark::State& state, const workload& file, std::int64_t sum) {
  if (sum != file.sum) {
    state.SkipWithError("the integers read do not add up to the integers written");
  }
  count_items(state, file.lines);
}

// ---------------------------------------------------------------- plain decimal

// The readers of the plain file. Each starts on the rewound stream; next()
// gives the next integer, or nothing where the reader stops.

class try_get_reader {
 public:
  explicit try_get_reader(std::FILE* stream)
      : input_(stream, console::file_mode::IN_FILE), redirected_(console::current_input, input_.file()) {}
  std::optional<std::int64_t> next() { return console::try_get(); }

 private:
  test_support::console_file input_;
  test_support::current_file_is redirected_;
};

class fscanf_reader {
 public:
  explicit fscanf_reader(std::FILE* stream) : stream_(stream) {}
  std::optional<std::int64_t> next() {
    int value = 0;
    // NOLINTNEXTLINE(cert-err34-c): fscanf is one of the readers measured.
    if (std::fscanf(stream_, "%d", &value) != 1) {
      return std::nullopt;
    }
    return value;
  }

 private:
  std::FILE* stream_;
};

// Standard input is the plain file (main), read by std::cin unsynchronised.
class cin_reader {
 public:
  explicit cin_reader(std::FILE* /*stream*/) {
    std::cin.clear();
    std::cin.seekg(0);
  }
  std::optional<std::int64_t> next() {
    int value = 0;
    if (!(std::cin >> value)) {
      return std::nullopt;
    }
    return value;
  }
};

class fgets_strtol_reader {
 public:
  explicit fgets_strtol_reader(std::FILE* stream) : stream_(stream) {}
  std::optional<std::int64_t> next() {
    if (std::fgets(line_.data(), static_cast<int>(line_.size()), stream_) == nullptr) {
      return std::nullopt;
    }
    return std::strtol(line_.data(), nullptr, 10);
  }

 private:
  std::FILE* stream_;
  std::array<char, 64> line_{};
};

// The least a reader of this file can do: one getc_unlocked per character, a
// sign and digits, no checks.
class getc_unlocked_reader {
 public:
  explicit getc_unlocked_reader(std::FILE* stream) : stream_(stream) {}
  std::optional<std::int64_t> next() {
    int ch = getc_unlocked(stream_);
    const bool negative = ch == '-';
    if (negative) {
      ch = getc_unlocked(stream_);
    }
    std::int64_t value = 0;
    while (ch >= '0' && ch <= '9') {
      value = value * 10 + (ch - '0');
      ch = getc_unlocked(stream_);
    }
    return negative ? -value : value;
  }

 private:
  std::FILE* stream_;
};

// One iteration reads the whole plain file with a fresh Reader.
template <typename Reader>
void read_plain(benchmark::State& state) {
  const workload& file = plain_file();
  std::int64_t sum = 0;
  for (auto _ : state) {
    Reader reader(file.rewound());
    sum = 0;
    for (std::size_t i = 0; i < file.lines; ++i) {
      const std::optional<std::int64_t> value = reader.next();
      if (!value) {
        break;
      }
      sum += *value;
    }
    benchmark::DoNotOptimize(sum);
  }
  finish(state, file, sum);
}

// ---------------------------------------------------------------- full syntax

struct answers {
  std::int64_t sum = 0;
  std::size_t rejected = 0;
};

// The rest of a rejected answer's line thrown away, as the dialogue does.
std::int32_t discard_line() {
  static std::array<char, driver::discard_limit> item;
  return console::get_line(item);
}

// What the dialogue does with each answer of the file: read it, or throw its
// line away.
answers read_as_the_dialogue_does(const workload& file) {
  test_support::console_file input(file.rewound(), console::file_mode::IN_FILE);
  const test_support::current_file_is redirected(console::current_input, input.file());
  answers read;
  for (std::size_t i = 0; i < file.lines; ++i) {
    if (const std::optional<std::int32_t> value = console::try_get()) {
      read.sum += *value;
    } else {
      benchmark::DoNotOptimize(discard_line());
      ++read.rejected;
    }
  }
  return read;
}

void try_get_mix(benchmark::State& state) {
  const workload& file = mix_file();
  answers read;
  for (auto _ : state) {
    read = read_as_the_dialogue_does(file);
    benchmark::DoNotOptimize(read.sum);
  }
  finish(state, file, read.sum);
}

// Only the bytes of the same file, for scale: no reader can do less.
void getc_unlocked_scan_mix(benchmark::State& state) {
  const workload& file = mix_file();
  for (auto _ : state) {
    std::FILE* stream = file.rewound();
    std::size_t lines = 0;
    for (int ch = getc_unlocked(stream); ch != EOF; ch = getc_unlocked(stream)) {
      lines += ch == '\n' ? 1U : 0U;
    }
    benchmark::DoNotOptimize(lines);
  }
  count_items(state, file.lines);
}

// ---------------------------------------------------------------- rejection

// One rejected answer as the dialogue meets it: the failed read as a value,
// the line thrown away; no exception.
void try_get_rejected(benchmark::State& state) {
  const workload& file = rejected_file();
  answers read;
  for (auto _ : state) {
    read = read_as_the_dialogue_does(file);
    benchmark::DoNotOptimize(read.rejected);
  }
  if (read.rejected != file.lines) {
    state.SkipWithError("an answer was not rejected");
  }
  count_items(state, file.lines);
}

// Every benchmark reads a whole file in one iteration.
void register_benchmarks() {
  const std::pair<const char*, void (*)(benchmark::State&)> whole_file[] = {
      {"plain/try_get", read_plain<try_get_reader>},
      {"plain/fscanf", read_plain<fscanf_reader>},
      {"plain/cin", read_plain<cin_reader>},
      {"plain/fgets_strtol", read_plain<fgets_strtol_reader>},
      {"plain/getc_unlocked_loop", read_plain<getc_unlocked_reader>},
      {"mix/try_get", try_get_mix},
      {"mix/getc_unlocked_scan", getc_unlocked_scan_mix},
      {"rejected/try_get", try_get_rejected},
  };
  for (const auto& [name, run] : whole_file) {
    benchmark::RegisterBenchmark(name, run)->Unit(benchmark::kMillisecond)->Iterations(1);
  }
}

// Keeps the median rate of each benchmark for the table of ratios.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved report is plain text.
  ratio_reporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end() || run.error_occurred) {
        continue;
      }
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if (median || single) {
        rates_[run.run_name.function_name] = rate->second.value;
      }
    }
  }

  void print_ratios(std::ostream& out) const {
    out << "\nmedian items/s and ratios\n";
    print_group(out, "plain", "plain/try_get", "plain/getc_unlocked_loop");
    print_group(out, "mix", "mix/try_get", "mix/getc_unlocked_scan");
    print_group(out, "rejected", "rejected/try_get", "");
  }

 private:
  void print_group(std::ostream& out, std::string_view group, const std::string& subject,
                   const std::string& reference) const {
    const auto ours = rates_.find(subject);
    const auto floor = rates_.find(reference);
    for (const auto& [name, rate] : rates_) {
      if (!name.starts_with(group)) {
        continue;
      }
      std::array<char, 160> line{};
      std::snprintf(line.data(), line.size(), "  %-28s %14.0f items/s  %7.1f ns/item", name.c_str(), rate,
                    1e9 / rate);
      out << line.data();
      if (ours != rates_.end() && name != subject) {
        std::snprintf(line.data(), line.size(), "   %s is %.2fx as fast", subject.c_str(),
                      ours->second / rate);
        out << line.data();
      }
      if (floor != rates_.end() && name == subject) {
        std::snprintf(line.data(), line.size(), "   %.2fx the time of %s", floor->second / rate,
                      reference.c_str());
        out << line.data();
      }
      out << '\n';
    }
  }

  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  // std::cin reads the plain file as its standard input, unsynchronised with
  // the C streams; this must happen before any standard stream is used.
  if (dup2(fileno(plain_file().stream.get()), STDIN_FILENO) < 0) {
    std::perror("dup2");
    return 1;
  }
  std::ios_base::sync_with_stdio(false);
  (void)mix_file();
  (void)rejected_file();

  // Defaults: several repetitions of every benchmark, interleaved at random so
  // that load from elsewhere falls on all of them alike; medians reported.
  std::vector<char*> arguments(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=7";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  arguments.insert(arguments.begin() + 1, {repetitions.data(), interleave.data(), aggregates.data()});
  int count = static_cast<int>(arguments.size());
  register_benchmarks();
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
    return 1;
  }
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios(std::cout);
  benchmark::Shutdown();
  return 0;
}
