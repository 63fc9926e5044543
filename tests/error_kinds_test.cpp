/*
 * Checks how a CONSTRAINT_ERROR puts its message together and how a location_tag learns where it
 * was made. A table pairs a tag and a detail with the exact text expected, and separate tests
 * cover the length limit and here(). Messages are compared whole, so a changed separator fails
 * too.
 */
#include "errors/error_kinds.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "tests/support/fixed.h"

namespace {

struct tag_case {
  const char* name;
  errors::location_tag where;
  const char* detail;
  const char* message;
  friend void PrintTo(const tag_case& c, std::ostream* out) { *out << c.name; }
};

class location_message_cases : public testing::TestWithParam<tag_case> {};

TEST_P(location_message_cases, reads_file_colon_line_and_the_detail) {
  const tag_case& c = GetParam();
  EXPECT_EQ(errors::CONSTRAINT_ERROR(c.where, c.detail).message(), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    table, location_message_cases,
    testing::Values(tag_case{"plain", {"a.cpp", 7}, "", "a.cpp:7"},
                    tag_case{"with_detail", {"a.cpp", 7}, "range check failed", "a.cpp:7 range check failed"},
                    tag_case{"largest_line", {"a.cpp", INT_MAX}, "", "a.cpp:2147483647"},
                    tag_case{"widest_line", {"a.cpp", INT_MIN}, "x", "a.cpp:-2147483648 x"}),
    [](const testing::TestParamInfo<tag_case>& test) { return std::string(test.param.name); });

// A message past the limit keeps its first characters, whichever part of it
// crosses the limit, and writes nothing beyond it.
TEST(error_message, keeps_the_first_characters_of_a_message_past_the_limit) {
  using test_support::fixed::message_limit;
  const std::string long_text(message_limit + 50, 'x');
  EXPECT_EQ(errors::CONSTRAINT_ERROR(long_text).message(), long_text.substr(0, message_limit));
  // The location takes eight characters, so here the cut falls eight characters earlier in the
  // detail.
  const std::string with_location = "a.cpp:7 " + long_text;
  EXPECT_EQ(errors::CONSTRAINT_ERROR({"a.cpp", 7}, long_text).message(),
            with_location.substr(0, message_limit));
}

TEST(location_tag, here_names_the_callers_file_by_its_base_name_and_line) {
  // Must stay directly above the here() call: the + 1 is right only while nothing, not even a
  // comment, comes between them.
  const int line = __LINE__ + 1;
  const errors::location_tag where = errors::location_tag::here();
  EXPECT_EQ(where.file, "error_kinds_test.cpp");
  EXPECT_EQ(where.line, line);
}

}  // namespace
