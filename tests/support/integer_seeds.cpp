// The integer reader's fuzz seeds are the inputs of the case table, one file
// per distinct input, named after the first row that has it (row_017 is the
// row the unit tests call row17). This program writes them, or checks that a
// folder holds exactly them, so that the seeds cannot drift from the table:
//
//   integer_seeds write fuzz/seeds/integer_reader
//   integer_seeds check fuzz/seeds/integer_reader    (a CTest test)

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "tests/support/integer_cases.h"

namespace {

namespace fs = std::filesystem;

std::string seed_name(std::size_t row) {
  std::string digits = std::to_string(row);
  if (digits.size() < 3) {
    digits.insert(0, 3 - digits.size(), '0');
  }
  return "row_" + digits;
}

// File name -> content.
std::map<std::string, std::string> seeds_of_the_table() {
  std::map<std::string, std::string> seeds;
  std::set<std::string_view> inputs;
  for (std::size_t row = 0; row < test_support::integer_cases.size(); ++row) {
    const std::string_view input = test_support::integer_cases[row].input;
    if (inputs.insert(input).second) {
      seeds.emplace(seed_name(row), input);
    }
  }
  return seeds;
}

std::string content_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int write(const fs::path& folder, const std::map<std::string, std::string>& seeds) {
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (!seeds.contains(entry.path().filename().string())) {
      fs::remove(entry.path());
    }
  }
  for (const auto& [name, content] : seeds) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
      std::fprintf(stderr, "integer_seeds: cannot write %s\n", (folder / name).c_str());
      return 1;
    }
  }
  std::printf("integer_seeds: wrote %zu seeds to %s\n", seeds.size(), folder.c_str());
  return 0;
}

int check(const fs::path& folder, const std::map<std::string, std::string>& seeds, const char* program) {
  std::size_t drifted = 0;
  std::set<std::string> present;
  if (fs::is_directory(folder)) {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      present.insert(name);
      const auto seed = seeds.find(name);
      if (seed == seeds.end()) {
        std::printf("not from the table: %s\n", name.c_str());
        ++drifted;
      } else if (content_of(entry.path()) != seed->second) {
        std::printf("differs from its row: %s\n", name.c_str());
        ++drifted;
      }
    }
  }
  for (const auto& [name, content] : seeds) {
    if (!present.contains(name)) {
      std::printf("missing: %s\n", name.c_str());
      ++drifted;
    }
  }
  if (drifted != 0) {
    std::printf(
        "integer_seeds: %s has drifted from tests/support/integer_cases.h in %zu files;\n"
        "make it again with\n  %s write %s\n",
        folder.c_str(), drifted, program, folder.c_str());
    return 1;
  }
  std::printf("integer_seeds: %s holds the table's %zu seeds\n", folder.c_str(), seeds.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc == 3 ? argv[1] : "";
  if (command != "write" && command != "check") {
    std::fputs("usage: integer_seeds write|check <folder>\n", stderr);
    return 2;
  }
  const auto seeds = seeds_of_the_table();
  return command == "write" ? write(argv[2], seeds) : check(argv[2], seeds, argv[0]);
}
