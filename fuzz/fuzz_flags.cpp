// Writes each fuzz target's own libFuzzer flags (its longest input) into
// <target>.flags in the folder given, from the program's own limits, for
// scripts/fuzz-bounded and the deep runs:
//   - integer_reader_fuzzer: four times the literal limit, so that inputs
//     reach well past it;
//   - dialogue_fuzzer: two whole discards of a rejected answer's line, with
//     room for the rest of a session.
//
//   fuzz_flags FOLDER

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/integer_input.h"
#include "driver/rejected_answer.h"

namespace {

constexpr std::size_t integer_reader_max_len = 4 * (console::literal_limit + 1);
constexpr std::size_t dialogue_max_len = 2 * (driver::discard_limit + 1) + 4096;

bool write_flags(const std::string& folder, const char* target, std::size_t max_len) {
  const std::string path = folder + "/" + target + ".flags";
  std::FILE* const out = std::fopen(path.c_str(), "w");
  if (out == nullptr) {
    std::perror(path.c_str());
    return false;
  }
  std::fprintf(out, "-max_len=%zu\n", max_len);
  if (std::ferror(out) != 0 || std::fclose(out) != 0) {
    std::perror(path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: fuzz_flags FOLDER\n", stderr);
    return EXIT_FAILURE;
  }
  const bool written = write_flags(argv[1], "integer_reader_fuzzer", integer_reader_max_len) &&
                       write_flags(argv[1], "dialogue_fuzzer", dialogue_max_len);
  return written ? EXIT_SUCCESS : EXIT_FAILURE;
}
