#pragma once

// The page, line and column counters of a console file as one value, so that
// the tests and the fuzz target compare and show them the same way.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "console/text_file.h"

namespace test_support {

struct counters {
  std::uint32_t page = 1;
  std::uint32_t line = 1;
  std::uint32_t col = 1;

  friend bool operator==(const counters&, const counters&) = default;
};

[[nodiscard]] inline counters counters_of(const console::text_file& file) noexcept {
  return {file.page, file.line, file.col};
}

// "page 1 line 2 col 3".
[[nodiscard]] std::string describe(const counters& count);
void PrintTo(const counters& count, std::ostream* out);

}  // namespace test_support
