#include "console/integer_input.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/io_errors.h"
#include "console/text_file.h"
#include "tests/support/counters.h"
#include "tests/support/current_file.h"
#include "tests/support/error_check.h"
#include "tests/support/input_stream.h"
#include "tests/support/integer_cases.h"
#include "tests/support/integer_read.h"
#include "tests/support/text.h"

namespace {

using namespace std::string_view_literals;
using test_support::buffering;
using test_support::counters;
using test_support::escaped;
using test_support::expected_read;
using test_support::input_class;
using test_support::input_stream;
using test_support::integer_case;
using test_support::integer_outcome;
using test_support::integer_read;
using test_support::read_integer;
using test_support::rest;
using test_support::source;

constexpr integer_read end_error{integer_outcome::end_error, 0};

struct table_row {
  integer_case c;
  source kind;
  std::size_t index;  // in the table
};

void PrintTo(const table_row& row, std::ostream* out) {
  *out << "row " << row.index << " on " << name(row.kind) << ": \"" << escaped(row.c.input) << "\"";
}

bool applies(const integer_case& c, source kind) {
  switch (c.only_on) {
    case input_class::any:
      return true;
    case input_class::regular_file:
      return kind == source::regular_file;
    case input_class::not_regular_file:
      return kind != source::regular_file;
  }
  return false;
}

// The rows of the table on a pipe and on a regular file, leaving out those
// whose input holds any of `left_out`.
std::vector<table_row> rows_on_pipes_and_files(std::string_view left_out = {}) {
  std::vector<table_row> rows;
  for (const source kind : {source::pipe, source::regular_file}) {
    for (std::size_t i = 0; i < test_support::integer_cases.size(); ++i) {
      const integer_case& c = test_support::integer_cases[i];
      if (applies(c, kind) && c.input.find_first_of(left_out) == std::string_view::npos) {
        rows.push_back({test_support::integer_cases[i], kind, i});
      }
    }
  }
  return rows;
}

std::string row_name(const testing::TestParamInfo<table_row>& info) {
  return std::string(name(info.param.kind)) + "_row" + std::to_string(info.param.index);
}

class integer_input_table : public testing::TestWithParam<table_row> {};

TEST_P(integer_input_table, gives_the_value_or_error_and_leaves_exactly_the_rest_unread) {
  const integer_case& c = GetParam().c;
  input_stream input(GetParam().kind, c.input);
  console::text_file& file = input.file();

  EXPECT_EQ(read_integer(file), expected_read(c));
  const std::string unread = rest(file);
  EXPECT_EQ(escaped(unread), escaped(c.unread));
  if (c.unread.empty()) {
    EXPECT_EQ(read_integer(file), end_error);
  }
}

INSTANTIATE_TEST_SUITE_P(cases, integer_input_table, testing::ValuesIn(rows_on_pipes_and_files()), row_name);

// col counts every character consumed on the current line; the character
// left unread is not consumed. Form feeds have tests of their own.
class integer_input_counters : public testing::TestWithParam<table_row> {};

TEST_P(integer_input_counters, count_lines_and_columns_of_what_was_consumed) {
  const integer_case& c = GetParam().c;
  input_stream input(GetParam().kind, c.input);
  static_cast<void>(read_integer(input.file()));

  const std::string_view consumed = c.input.substr(0, c.input.size() - c.unread.size());
  const std::size_t lines_ended =
      static_cast<std::size_t>(std::count(consumed.begin(), consumed.end(), '\n'));
  const std::size_t line_start =
      consumed.rfind('\n') == std::string_view::npos ? 0 : consumed.rfind('\n') + 1;
  EXPECT_EQ(input.file().line, 1 + lines_ended);
  EXPECT_EQ(input.file().col, 1 + consumed.size() - line_start);
  EXPECT_EQ(input.file().page, 1U);
}

INSTANTIATE_TEST_SUITE_P(cases, integer_input_counters, testing::ValuesIn(rows_on_pipes_and_files("\f")),
                         row_name);

// On an unbuffered stream every read takes one byte from the descriptor, so
// what the reader took beyond the literal can be seen: it is the one character
// that the reader holds, unread, and nothing more; the C stream holds nothing
// pushed back. (Before a literal the reader looks past a lone CR, so rows with
// CR are left to the input reader's tests.)
class integer_input_look_ahead : public testing::TestWithParam<table_row> {};

TEST_P(integer_input_look_ahead, is_at_most_the_one_character_that_ended_the_literal) {
  const integer_case& c = GetParam().c;
  input_stream input(GetParam().kind, c.input, buffering::unbuffered);
  static_cast<void>(read_integer(input.file()));

  EXPECT_EQ(
      take_unread_parts(input),
      (test_support::unread_parts{std::string(c.unread.substr(0, 1)), "",
                                  std::string(c.unread.substr(std::min<std::size_t>(1, c.unread.size())))}));
}

INSTANTIATE_TEST_SUITE_P(cases, integer_input_look_ahead, testing::ValuesIn(rows_on_pipes_and_files("\r")),
                         row_name);

// ---------------------------------------------------------------- beyond the table

// The line and page ends before a literal are passed over and counted, CR
// LF as one line end, FF as a page end only on a regular file; at the end of
// input they stay consumed and counted.
struct terminators_case {
  source kind;
  std::string_view input;
  integer_read read;
  counters after;
  friend void PrintTo(const terminators_case& c, std::ostream* out) {
    *out << '"' << escaped(c.input) << "\" on " << name(c.kind);
  }
};

class integer_input_terminators : public testing::TestWithParam<terminators_case> {};

TEST_P(integer_input_terminators, are_passed_over_and_counted_before_the_literal) {
  const terminators_case& c = GetParam();
  input_stream input(c.kind, c.input);
  EXPECT_EQ(read_integer(input.file()), c.read);
  EXPECT_EQ(test_support::counters_of(input.file()), c.after);
}

constexpr integer_read rejected{integer_outcome::data_error, 0};

INSTANTIATE_TEST_SUITE_P(
    cases, integer_input_terminators,
    testing::Values(
        terminators_case{source::pipe, "", end_error, {1, 1, 1}},
        terminators_case{source::pipe, "\n\n", end_error, {1, 3, 1}},
        terminators_case{source::pipe, "\n\n7", {integer_outcome::value, 7}, {1, 3, 2}},
        terminators_case{source::pipe, " \r\n\t", end_error, {1, 2, 2}},
        terminators_case{source::pipe, "\r\n\r\n 42\r\n", {integer_outcome::value, 42}, {1, 3, 4}},
        // On a pipe FF is an ordinary character, and no literal.
        terminators_case{source::pipe, "\n\f  7\n", rejected, {1, 2, 1}},
        // On a regular file FF starts a page and leaves col alone.
        terminators_case{source::regular_file, "\n\f  7\n", {integer_outcome::value, 7}, {2, 1, 4}},
        terminators_case{source::regular_file, "\f7", {integer_outcome::value, 7}, {2, 1, 2}},
        terminators_case{source::regular_file, "\n\f\f7\n", {integer_outcome::value, 7}, {3, 1, 2}},
        terminators_case{source::regular_file, "\n\n\f", end_error, {2, 1, 1}}),
    [](const testing::TestParamInfo<terminators_case>& test) {
      return std::string(name(test.param.kind)) + "_" + std::to_string(test.index);
    });

TEST(integer_input, reads_successive_answers_from_one_stream) {
  input_stream input(source::pipe, "1 2\n\n-3\t4");
  console::text_file& file = input.file();
  for (const std::int32_t value : {1, 2, -3, 4}) {
    EXPECT_EQ(read_integer(file), (integer_read{integer_outcome::value, value}));
  }
  EXPECT_EQ(read_integer(file), end_error);
}

// The dialogue's repair after a bad answer: the rest of the line is thrown
// away and the next line is read afresh.
TEST(integer_input, after_a_rejected_literal_the_rest_of_its_line_can_be_discarded) {
  input_stream input(source::pipe, "12easy 5\n7\n");
  console::text_file& file = input.file();
  EXPECT_EQ(read_integer(file), rejected);
  std::array<char, 16> item{};
  const std::int32_t last = test_support::read_line(file, item);
  EXPECT_EQ(std::string(item.data(), static_cast<std::size_t>(last)), "asy 5");
  EXPECT_EQ(read_integer(file), (integer_read{integer_outcome::value, 7}));
}

TEST(integer_input, try_get_reads_current_input_and_rejects_a_value_out_of_range) {
  input_stream input(source::pipe, "99999999999\n11\n");
  const test_support::current_file_is redirected(console::current_input, input.file());
  EXPECT_EQ(console::try_get(), std::nullopt);
  EXPECT_EQ(console::try_get(), std::optional<std::int32_t>{11});
}

// Only the uncaught-error report shows it, and it must name the raising
// statement without the build machine's directories.
TEST(integer_input, end_of_input_raises_end_error_tagged_with_its_source_location) {
  input_stream input(source::pipe, " \n");
  const test_support::current_file_is redirected(console::current_input, input.file());
  test_support::expect_raised<console::END_ERROR>([] { static_cast<void>(console::try_get()); },
                                                  "CONSOLE.END_ERROR",
                                                  testing::MatchesRegex("integer_input\\.cpp:[1-9][0-9]*"));
}

// What a read took before the failure stays consumed and counted: the
// blanks and line ends before the literal as well as the literal's own
// characters.
TEST(integer_input, passes_a_read_error_through_as_device_error) {
  const std::pair<std::string_view, counters> cases[] = {{""sv, {1, 1, 1}},     {"  \n"sv, {1, 2, 1}},
                                                         {" \t"sv, {1, 1, 3}},  {"12"sv, {1, 1, 3}},
                                                         {"16#F"sv, {1, 1, 5}}, {"-"sv, {1, 1, 2}}};
  for (const auto& [before_failure, after] : cases) {
    input_stream input(source::failing_read, before_failure);
    EXPECT_EQ(read_integer(input.file()), (integer_read{integer_outcome::device_error, 0}))
        << escaped(before_failure);
    EXPECT_EQ(test_support::counters_of(input.file()), after) << escaped(before_failure);
  }
}

TEST(integer_input, checks_the_file_before_reading) {
  console::text_file closed;
  EXPECT_THROW(static_cast<void>(read_integer(closed)), console::STATUS_ERROR);
  input_stream input(source::pipe, "5\n");
  input.file().mode = console::file_mode::OUT_FILE;
  EXPECT_THROW(static_cast<void>(read_integer(input.file())), console::MODE_ERROR);
  input.file().mode = console::file_mode::IN_FILE;
  EXPECT_EQ(rest(input.file()), "5\n");
}

}  // namespace
