// Every short string over the characters that matter to a literal, read by the
// integer reader and checked against the rules in
// tests/support/integer_oracle.h: what is accepted and its value, what is
// rejected, what the next read sees. Hand-picked cases and the fuzzer both
// pass by some of these; CTest's output gives the time they take.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "tests/support/byte_stream.h"
#include "tests/support/integer_oracle.h"
#include "tests/support/text.h"

namespace {

using test_support::source;

// Digits at both ends of a base's range and past them, both base marks, the
// underscore, both exponent letters, both signs, a blank, and a letter just
// past the extended digits.
constexpr std::string_view alphabet = "019AFaf#:_Ee+- G";
constexpr std::size_t longest = 4;

// What follows the string: a line end, a letter directly (which no literal
// takes), and a blank and another number (which a second read must find).
constexpr std::string_view followers[] = {"\n", "g", " 42\n"};

constexpr std::size_t failures_shown = 10;

// Calls check(text) for every string of 0..longest characters of alphabet.
template <class Check>
void for_each_string(Check check) {
  std::string text;
  const auto extend = [&](const auto& self) -> void {
    check(std::string_view(text));
    if (text.size() == longest) {
      return;
    }
    for (const char ch : alphabet) {
      text.push_back(ch);
      self(self);
      text.pop_back();
    }
  };
  extend(extend);
}

TEST(integer_input_exhaustive, every_short_string_reads_as_the_rules_say) {
  std::size_t checked = 0;
  std::size_t failures = 0;
  for_each_string([&](std::string_view literal) {
    for (const std::string_view follower : followers) {
      const std::string bytes = std::string(literal) + std::string(follower);
      for (const source kind : test_support::standard_input_sources) {
        ++checked;
        const auto found = test_support::integer_reader_mismatch(bytes, kind);
        if (found && failures++ < failures_shown) {
          ADD_FAILURE() << "\"" << test_support::escaped(bytes) << "\" on a " << name(kind) << ": " << *found;
        }
      }
    }
  });
  EXPECT_EQ(failures, 0U);
  // 1 + 16 + 16^2 + 16^3 + 16^4 strings, each with every follower on both
  // kinds of input: none was passed over.
  EXPECT_EQ(checked, 69905U * std::size(followers) * std::size(test_support::standard_input_sources));
}

}  // namespace
