// The program's integer reader, console::try_get, against the usual ways of
// reading integers from a C stream: fscanf("%d"), std::cin (unsynchronised)
// and fgets + strtol, each reading a regular file in memory of 10,000,000
// random 32-bit integers in decimal, one per line. One iteration reads the
// whole file; repetitions are interleaved at random and bench/run takes the
// medians.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/integer_input.h"
#include "console/text_file.h"
#include "tests/support/byte_stream.h"
#include "tests/support/console_file.h"
#include "tests/support/current_file.h"

namespace {

constexpr std::size_t lines = 10'000'000;

// The file, read from its start by every iteration, and the sum of its
// integers, which every reader must reach.
struct workload {
  test_support::owned_stream stream;
  std::int64_t sum = 0;

  [[nodiscard]] std::FILE* rewound() const {
    std::rewind(stream.get());
    return stream.get();
  }
};

const workload& plain_file() {
  static const workload file = [] {
    std::mt19937 random(20261215);
    std::uniform_int_distribution<std::int32_t> any(INT32_MIN, INT32_MAX);
    workload made;
    std::string text;
    text.reserve(lines * 12);
    for (std::size_t i = 0; i < lines; ++i) {
      const std::int32_t value = any(random);
      text += std::to_string(value);
      text.push_back('\n');
      made.sum += value;
    }
    made.stream = test_support::stream_holding(test_support::source::regular_file, text);
    return made;
  }();
  return file;
}

// The readers. Each starts on the rewound stream; next() gives the next
// integer, or nothing where the reader stops.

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

// Standard input is the file (main), read by std::cin unsynchronised.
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

// One iteration reads the whole file with a fresh Reader.
template <typename Reader>
void read_plain(benchmark::State& state) {
  const workload& file = plain_file();
  std::int64_t sum = 0;
  for (auto _ : state) {
    Reader reader(file.rewound());
    sum = 0;
    for (std::size_t i = 0; i < lines; ++i) {
      const std::optional<std::int64_t> value = reader.next();
      if (!value) {
        break;
      }
      sum += *value;
    }
    benchmark::DoNotOptimize(sum);
  }
  if (sum != file.sum) {
    state.SkipWithError("the integers read do not add up to the integers written");
  }
  state.SetItemsProcessed(state.iterations() * static_cast<benchmark::IterationCount>(lines));
}

void register_readers() {
  const std::pair<const char*, void (*)(benchmark::State&)> readers[] = {
      {"plain/try_get", read_plain<try_get_reader>},
      {"plain/fscanf", read_plain<fscanf_reader>},
      {"plain/cin", read_plain<cin_reader>},
      {"plain/fgets_strtol", read_plain<fgets_strtol_reader>},
  };
  for (const auto& [name, run] : readers) {
    benchmark::RegisterBenchmark(name, run)->Iterations(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // std::cin reads the file as its standard input, unsynchronised with the C
  // streams; this must happen before any standard stream is used.
  if (dup2(fileno(plain_file().stream.get()), STDIN_FILENO) < 0) {
    std::perror("dup2");
    return 1;
  }
  std::ios_base::sync_with_stdio(false);

  register_readers();

  // Several repetitions of each, interleaved at random so that load from
  // elsewhere falls on all of them alike; medians reported.
  std::vector<char*> arguments(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=7";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  arguments.insert(arguments.begin() + 1, {repetitions.data(), interleave.data(), aggregates.data()});
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
