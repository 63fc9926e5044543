/*
 * Runs the search over views that pair a span of elements with the caller's own index bounds, and
 * checks the index that comes back. A table covers ordinary, empty and extreme ranges. Further
 * tests pin the two ways bad input fails: negative bounds raise an error from the search, while a
 * size or index that disagrees with the bounds ends the process at an assertion.
 */
#include "search/seq_search.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <span>
#include <string>
#include <vector>

#include "errors/error_kinds.h"
#include "tests/support/error_check.h"

namespace {

using seq_search::integer_array;
using seq_search::sequential_search;

struct search_case {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  std::vector<std::int32_t> elements;
  std::int32_t lower;
  std::int32_t upper;
  std::int32_t value;
  // An index between lower and upper, or 0 for no match: value 2 in {1, 2, 3} numbered 5..7 gives
  // 6.
  std::int32_t expected;
};

class sequential_search_cases : public testing::TestWithParam<search_case> {};

TEST_P(sequential_search_cases, returns_first_match_in_callers_numbering) {
  const search_case& c = GetParam();
  const integer_array list(c.elements, c.lower, c.upper);
  EXPECT_EQ(sequential_search(list, c.value), c.expected);
}

// With a lower bound of 0, a match on the first element returns 0, the same as no match. The
// ranges ending at INT32_MAX catch a scan that steps its 32-bit index once past the upper bound,
// which would overflow.
INSTANTIATE_TEST_SUITE_P(
    table, sequential_search_cases,
    testing::Values(
        search_case{"empty", {}, 1, 0, 5, 0}, search_case{"upper_far_below_lower", {}, 5, 2, 5, 0},
        search_case{"duplicates_give_first", {8, 15, 15}, 1, 3, 15, 2},
        search_case{"first_element", {8, 15, 15}, 1, 3, 8, 1},
        search_case{"last_element", {8, 15, 42}, 1, 3, 42, 3},
        search_case{"no_match", {8, 15, 42}, 1, 3, 7, 0},
        search_case{"indexed_from_five", {1, 2, 3}, 5, 7, 2, 6},
        search_case{"lower_bound_zero_match_reads_as_none", {9, 9}, 0, 1, 9, 0},
        search_case{"most_negative_value", {0, INT32_MIN}, 1, 2, INT32_MIN, 2},
        search_case{"zero_value", {3, 0}, 1, 2, 0, 2},
        search_case{"largest_value", {INT32_MAX}, 1, 1, INT32_MAX, 1},
        search_case{"full_list_match_at_ten", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 10, 9, 10},
        search_case{"upper_bound_at_int_max_no_match", {1, 2, 3}, INT32_MAX - 2, INT32_MAX, 4, 0},
        search_case{"upper_bound_at_int_max_match_last", {1, 2, 3}, INT32_MAX - 2, INT32_MAX, 3, INT32_MAX}),
    [](const testing::TestParamInfo<search_case>& param_info) { return param_info.param.name; });

TEST(sequential_search, reads_nothing_outside_the_view) {
  // The neighbours of the view hold the value; a scan that strays finds them.
  const std::vector<std::int32_t> storage{7, 1, 2, 7};
  // The view covers only {1, 2}, so both 7s lie just outside it.
  const integer_array middle(std::span<const std::int32_t>(storage).subspan(1, 2), 1, 2);
  EXPECT_EQ(sequential_search(middle, 7), 0);
  const integer_array empty(std::span<const std::int32_t>(storage).subspan(1, 0), 1, 0);
  EXPECT_EQ(sequential_search(empty, 7), 0);
}

TEST(sequential_search, negative_bounds_raise_constraint_error_with_range_check_message) {
  const std::vector<std::int32_t> none;
  const std::vector<std::int32_t> three{1, 2, 3};
  struct bad_bounds {
    std::span<const std::int32_t> elements;
    std::int32_t lower;
    std::int32_t upper;
  };
  // Sizes agree with the bounds here, as -1..1 holds three elements, so the sign alone is at
  // fault. Even the empty range 0..-1 is refused, whereas 1..0 is accepted.
  for (const bad_bounds& b : {bad_bounds{none, -1, -2}, bad_bounds{three, -1, 1}, bad_bounds{none, 0, -1},
                              bad_bounds{none, 3, -5}}) {
    SCOPED_TRACE(testing::Message() << "bounds " << b.lower << ".." << b.upper);
    test_support::expect_raised<errors::CONSTRAINT_ERROR>(
        [&] { static_cast<void>(sequential_search(integer_array(b.elements, b.lower, b.upper), 1)); },
        "CONSTRAINT_ERROR", testing::MatchesRegex("seq_search\\.cpp:[0-9]+ range check failed"));
  }
}

// The tag names the check that failed: the lower bound's when both are
// negative, since it is checked first.
TEST(sequential_search, names_the_bound_that_failed) {
  const std::vector<std::int32_t> three{1, 2, 3};
  const auto message = [&three](std::size_t size, std::int32_t lower, std::int32_t upper) {
    // Built outside the checked call, so negative bounds must pass construction and fail in the
    // search. The size may not exceed the three elements.
    const integer_array list(std::span<const std::int32_t>(three).first(size), lower, upper);
    const auto error = test_support::raised<errors::CONSTRAINT_ERROR>(
        [&] { static_cast<void>(sequential_search(list, 1)); });
    return error ? error->message : std::string();
  };
  const std::string lower_check = message(0, -1, -2);
  EXPECT_EQ(message(3, -1, 1), lower_check);
  const std::string upper_check = message(0, 0, -1);
  // Messages are compared with each other, so moving the checks within their source breaks
  // nothing. If neither check raised, both strings would be empty and this would fail.
  EXPECT_NE(upper_check, lower_check);
  EXPECT_EQ(message(0, 3, -5), upper_check);
}

// Asserts are on in every build: a caller that breaks the view's contract
// stops the program instead of reading a neighbour's memory.
TEST(integer_array_death, size_that_disagrees_with_the_bounds_stops_the_program) {
  const std::vector<std::int32_t> three{1, 2, 3};
  struct view_case {
    std::size_t size;
    std::int32_t lower;
    std::int32_t upper;
  };
  // The bounds call for 3, 2, 0 and 0 elements in turn; 5..2 counts as empty, not as a negative
  // size.
  for (const view_case& v :
       {view_case{2, 1, 3}, view_case{3, 1, 2}, view_case{1, 1, 0}, view_case{1, 5, 2}}) {
    SCOPED_TRACE(testing::Message() << v.size << " elements, bounds " << v.lower << ".." << v.upper);
    EXPECT_DEATH(integer_array(std::span<const std::int32_t>(three).first(v.size), v.lower, v.upper),
                 "Assertion");
  }
}

TEST(integer_array_death, index_outside_the_bounds_stops_the_program) {
  const std::vector<std::int32_t> three{1, 2, 3};
  const integer_array list(three, 5, 7);
  EXPECT_EQ(list[5], 1);
  EXPECT_EQ(list[7], 3);
  // The nearest indexes on either side of 5..7. Each death runs in a child process, so the loop
  // goes on.
  for (const std::int64_t index : {4, 8}) {
    SCOPED_TRACE(testing::Message() << "index " << index);
    EXPECT_DEATH(static_cast<void>(list[index]), "Assertion");
  }
}

}  // namespace
