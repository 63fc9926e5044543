/*
 * Turns counter values into text; gtest finds PrintTo by argument-dependent lookup, so failed
 * comparisons show describe's wording.
 */
#include "tests/support/counters.h"

#include <ostream>

namespace test_support {

std::string describe(const counters& count) {
  return "page " + std::to_string(count.page) + " line " + std::to_string(count.line) + " col " +
         std::to_string(count.col);
}

void PrintTo(const counters& count, std::ostream* out) { *out << describe(count); }

}  // namespace test_support
