/*
 * Checks console text output at the level of single write requests: how an operation splits its
 * text, what line and column it leaves behind, and which error it raises. Most tests run an
 * operation on a file whose stream records each request, then compare the recorded list and the
 * file's counters with expected values. Tables of cases feed the parameterised suites, and one
 * table of disturbed writes serves both the suite for refused requests and the one for interrupted
 * ones. In those two suites the disturbance is set up after a first "abc" has gone out, because
 * requests are counted from that moment. One test uses a pipe instead, to see when a byte really
 * leaves the process.
 */
#include "console/text_output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/io_errors.h"
#include "console/text_file.h"
#include "errors/error_kinds.h"
#include "tests/support/console_file.h"
#include "tests/support/current_file.h"
#include "tests/support/error_check.h"
#include "tests/support/fixed.h"
#include "tests/support/recording_stream.h"
#include "tests/support/text.h"

namespace test_support {

// The result becomes part of a test name in case_and_refusal, so each text must be distinct and
// hold nothing but letters, digits and underscores, as GoogleTest requires.
std::string name_of(refusal how) {
  switch (how) {
    case refusal::nothing_taken:
      return "nothing_taken";
    case refusal::short_count:
      return "short_count";
    case refusal::interrupted:
      return "interrupted";
  }
  // Reached for a value that matches no case above, such as an enumerator added without a name
  // here. Two of those in one suite would give clashing test names.
  return "unknown";
}

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// refusal. Elsewhere, failures would print the value in a less readable form.
void PrintTo(refusal how, std::ostream* os) { *os << name_of(how); }

}  // namespace test_support

namespace {

using console::file_mode;
using console::text_file;
using test_support::letters;
using test_support::message_starts_with;
using test_support::raised;
using test_support::recording_output;
using test_support::recording_stream;
using test_support::refusal;
namespace fixed = test_support::fixed;
using requests = std::vector<std::string>;
using operation = std::function<void(text_file&)>;

// put_line's item of more than put_line_block characters, and its leading part.
constexpr std::size_t leading_part = 88;
// The length is chosen so that put_line has to split the item: the first 88 characters go out
// alone, and the remaining put_line_block characters go out together with the line terminator.
const std::string longer_line = letters(fixed::put_line_block + leading_part);

// Errors of the output layer name the raising statement in its source.
constexpr std::string_view output_tag = "text_output.cpp:";
// Errors with this tag come from the checks on the file itself (is it open, does its mode allow
// writing), as opposed to those that the output layer raises.
constexpr std::string_view file_tag = "text_file.cpp:";

// Everything else in this file trusts that the recorder, made unbuffered,
// sees each write request as one call and answers it as told.
TEST(recording_stream, takes_each_request_as_one_call) {
  recording_stream recorder;
  // setvbuf has to come before any other operation on the stream. With buffering left on, stdio
  // could merge or delay the writes below, and the recorded requests would not match the calls.
  ASSERT_EQ(std::setvbuf(recorder.stream(), nullptr, _IONBF, 0), 0);
  const std::string block = letters(600);
  EXPECT_EQ(std::fwrite("abcd", 1, 4, recorder.stream()), 4U);
  EXPECT_EQ(std::fputc('\n', recorder.stream()), '\n');
  EXPECT_EQ(std::fwrite(block.data(), 1, block.size(), recorder.stream()), block.size());
  // The count starts at the next request, not at the first one ever made: three requests have gone
  // before, yet 1 means the "efg" that follows. Of its three bytes one is taken, hence the 1U.
  recorder.refuse(1, refusal::short_count);
  EXPECT_EQ(std::fwrite("efg", 1, 3, recorder.stream()), 1U);
  recorder.refuse(1, refusal::nothing_taken);
  EXPECT_EQ(std::fputc('x', recorder.stream()), EOF);
  // A request is recorded in full even if the stream refuses it or takes just part of it. The
  // accepted text differs: it has the "e" of "efg" and nothing of "x".
  EXPECT_EQ(recorder.requests(), (requests{"abcd", "\n", block, "efg", "x"}));
  EXPECT_EQ(recorder.accepted(), "abcd\n" + block + "e");
}

// Every request goes to the system before the operation returns: each
// character put on the stream is out at once.
TEST(make_unbuffered, a_character_put_on_the_stream_is_out_at_once) {
  // The pass with false is the control. It shows that the byte stays in the stdio buffer by
  // default, so the pass with true proves that make_unbuffered makes the difference.
  for (const bool unbuffered : {false, true}) {
    std::array<int, 2> pipe_ends{};
    // O_NONBLOCK lets the read below return -1 when the pipe is empty. Without it the control pass
    // would hang, since the write end is still open.
    ASSERT_EQ(::pipe2(pipe_ends.data(), O_NONBLOCK | O_CLOEXEC), 0);
    std::FILE* const stream = ::fdopen(pipe_ends[1], "w");
    ASSERT_NE(stream, nullptr);
    {
      // The inner block ends this object's life before the stream it was given is closed.
      test_support::console_file file(stream, file_mode::OUT_FILE);
      if (unbuffered) {
        console::make_unbuffered(file.file());
      }
      ASSERT_EQ(std::fputc('a', stream), 'a');
      char byte = 0;
      // The read must come before fclose, which flushes the buffer and would deliver the byte in
      // both passes.
      EXPECT_EQ(::read(pipe_ends[0], &byte, 1), unbuffered ? 1 : -1) << "unbuffered: " << unbuffered;
    }
    // This also closes pipe_ends[1], which fdopen handed over to the stream, so just the read end
    // is left to close by hand.
    std::fclose(stream);
    ::close(pipe_ends[0]);
  }
}

// The expected list fixes the boundaries between requests as well as the text: {"ab", "cde"} and
// {"abcde"} are different results. PrintTo makes a failure show the case's name.
struct output_case {
  const char* name;
  operation run;
  requests expected;
  std::uint32_t line;  // afterwards, from 1
  std::uint32_t col;   // afterwards, from 1
  friend void PrintTo(const output_case& c, std::ostream* os) { *os << c.name; }
};

class string_output : public testing::TestWithParam<output_case> {};

TEST_P(string_output, writes_these_requests_and_counts) {
  const output_case& c = GetParam();
  recording_output out;
  c.run(out.file());
  EXPECT_EQ(out.recorder().requests(), c.expected);
  EXPECT_EQ(out.file().line, c.line);
  EXPECT_EQ(out.file().col, c.col);
  // None of these operations ends a page, so the page count must stay where it started.
  EXPECT_EQ(out.file().page, 1U);
}

INSTANTIATE_TEST_SUITE_P(
    operations, string_output,
    testing::Values(
        output_case{"put", [](text_file& f) { console::put(f, "abc"); }, {"abc"}, 1, 4},
        output_case{"put_empty", [](text_file& f) { console::put(f, ""); }, {}, 1, 1},
        output_case{"put_counts_a_line_feed_as_a_column",
                    [](text_file& f) { console::put(f, "ab\ncd"); },
                    {"ab\ncd"},
                    1,
                    6},
        output_case{"puts_add_up",
                    [](text_file& f) {
                      console::put(f, "ab");
                      // The column carries over between calls: 1 + 2 + 3 = 6.
                      console::put(f, "cde");
                    },
                    {"ab", "cde"},
                    1,
                    6},
        output_case{"put_line", [](text_file& f) { console::put_line(f, "abc"); }, {"abc\n"}, 2, 1},
        output_case{"put_line_empty", [](text_file& f) { console::put_line(f, ""); }, {"\n"}, 2, 1},
        output_case{"put_line_after_put",
                    [](text_file& f) {
                      console::put(f, "ab");
                      // The text already on the line is not sent again. The second request holds
                      // just "c" and the terminator, and the column returns to 1.
                      console::put_line(f, "c");
                    },
                    {"ab", "c\n"},
                    2,
                    1},
        output_case{"put_line_as_long_as_the_block",
                    [](text_file& f) { console::put_line(f, letters(fixed::put_line_block)); },
                    {letters(fixed::put_line_block) + "\n"},
                    2,
                    1},
        output_case{"put_line_one_past_the_block",
                    [](text_file& f) { console::put_line(f, letters(fixed::put_line_block + 1)); },
                    {"a", letters(fixed::put_line_block + 1).substr(1) + "\n"},
                    2,
                    1},
        output_case{"put_line_longer_than_the_block",
                    [](text_file& f) { console::put_line(f, longer_line); },
                    {longer_line.substr(0, leading_part), longer_line.substr(leading_part) + "\n"},
                    2,
                    1},
        output_case{"new_line", [](text_file& f) { console::new_line(f); }, {"\n"}, 2, 1},
        output_case{"new_line_2_after_put",
                    [](text_file& f) {
                      console::put(f, "ab");
                      // Each terminator is a request of its own, which is why the new_line cases
                      // further down can disturb the first, second or third one separately.
                      console::new_line(f, 2);
                    },
                    {"ab", "\n", "\n"},
                    3,
                    1},
        output_case{"terminate_line_ends_an_unfinished_line",
                    [](text_file& f) {
                      console::put(f, "ab");
                      console::terminate_line(f);
                    },
                    {"ab", "\n"},
                    2,
                    1},
        output_case{"terminate_line_on_a_line_feed_inside_put",
                    [](text_file& f) {
                      // The line feed counts as an ordinary character here, so the column is 4
                      // afterwards although the output stands at the start of a line.
                      console::put(f, "ab\n");
                      // The decision rests on the column, not on the last character written, so a
                      // second line feed goes out.
                      console::terminate_line(f);
                    },
                    {"ab\n", "\n"},
                    2,
                    1},
        output_case{"terminate_line_at_column_1",
                    [](text_file& f) {
                      console::put_line(f, "ab");
                      // put_line has left column 1, so there is no unfinished line and no request
                      // is made.
                      console::terminate_line(f);
                    },
                    {"ab\n"},
                    2,
                    1}),
    [](const testing::TestParamInfo<output_case>& param_info) { return std::string(param_info.param.name); });

TEST(terminate_line, leaves_an_input_file_alone) {
  recording_output in(file_mode::IN_FILE);
  // Column 5 would mean an unfinished line on an output file. Setting it by hand ensures that the
  // file's mode, not its column, is what keeps terminate_line from writing.
  in.file().col = 5;
  console::terminate_line(in.file());
  EXPECT_TRUE(in.recorder().requests().empty());
  EXPECT_EQ(in.file().col, 5U);
  EXPECT_EQ(in.file().line, 1U);
}

TEST(new_line, spacing_below_1_raises_constraint_error_before_anything_else) {
  // 0 is the nearest value below the permitted range and INT32_MIN the furthest.
  for (const std::int32_t spacing : {0, -1, INT32_MIN}) {
    recording_output out;
    console::put(out.file(), "ab");
    EXPECT_TRUE(message_starts_with(
        raised<errors::CONSTRAINT_ERROR>([&] { console::new_line(out.file(), spacing); }), output_tag))
        << spacing;
    EXPECT_EQ(out.recorder().requests(), requests{"ab"}) << spacing;
    EXPECT_EQ(out.file().line, 1U);
    EXPECT_EQ(out.file().col, 3U);

    // A file that is not open would raise STATUS_ERROR for a valid spacing. Getting
    // CONSTRAINT_ERROR here shows that the spacing is checked before the file.
    text_file not_open;
    EXPECT_TRUE(raised<errors::CONSTRAINT_ERROR>([&] { console::new_line(not_open, spacing); }));
  }
}

TEST(default_file_forms, write_to_current_output) {
  recording_output out;
  {
    // The redirection is tied to this object's scope, so the inner block limits it to the calls
    // that take no file.
    const test_support::current_file_is redirected(console::current_output, out.file());
    console::put("Location: ");
    console::put(7, 2);
    // The width is left out, so the default of 11 applies: nine spaces and "-1".
    console::put(-1);
    console::new_line(2);
    console::new_line();
    console::put_line("end");
  }
  EXPECT_EQ(out.recorder().requests(),
            (requests{"Location: ", " 7", "         -1", "\n", "\n", "\n", "end\n"}));
  EXPECT_EQ(out.file().line, 5U);
  EXPECT_EQ(out.file().col, 1U);
}

// The width is a minimum. A shorter image is padded with spaces on the left, and a longer one is
// written whole.
struct integer_case {
  std::int32_t item;
  int width;
  int base;
  const char* field;
  friend void PrintTo(const integer_case& c, std::ostream* os) {
    *os << c.item << " width " << c.width << " base " << c.base;
  }
};

class integer_output : public testing::TestWithParam<integer_case> {};

TEST_P(integer_output, writes_the_field_in_one_request) {
  const integer_case& c = GetParam();
  recording_output out;
  // The "x" moves the start to column 2, so the check below shows that the field's length is added
  // to the column and does not replace it.
  console::put(out.file(), "x");
  console::put(out.file(), c.item, c.width, c.base);
  const std::string field = c.field;
  // Padding and digits must arrive together as one request, not as spaces followed by a number.
  EXPECT_EQ(out.recorder().requests(), (requests{"x", field}));
  EXPECT_EQ(out.file().col, 2 + field.size());
  EXPECT_EQ(out.file().line, 1U);
}

// 123 in width 2 shows the field growing, and width 0 gives no padding. INT32_MIN has an image of
// 11 characters, so width 11 fits exactly and width 12 adds one space. Its magnitude, 2147483648,
// does not fit in a signed 32-bit integer, so code that simply negates the item would overflow.
INSTANTIATE_TEST_SUITE_P(decimal_fields, integer_output,
                         testing::Values(integer_case{7, 2, 10, " 7"}, integer_case{10, 2, 10, "10"},
                                         integer_case{123, 2, 10, "123"}, integer_case{-1, 2, 10, "-1"},
                                         integer_case{-7, 2, 10, "-7"}, integer_case{0, 4, 10, "   0"},
                                         integer_case{11, 4, 10, "  11"}, integer_case{-1, 4, 10, "  -1"},
                                         integer_case{-123, 4, 10, "-123"},
                                         integer_case{-1234, 4, 10, "-1234"},
                                         integer_case{INT32_MAX, 4, 10, "2147483647"},
                                         integer_case{INT32_MIN, 4, 10, "-2147483648"},
                                         integer_case{INT32_MIN, 2, 10, "-2147483648"},
                                         integer_case{0, 0, 10, "0"}, integer_case{-5, 0, 10, "-5"},
                                         integer_case{INT32_MIN, 11, 10, "-2147483648"},
                                         integer_case{INT32_MIN, 12, 10, " -2147483648"},
                                         integer_case{1000000000, 11, 10, " 1000000000"}));

// For bases other than 10 the image is the base, then the digits between number signs, with a
// minus sign in front of the base. The width covers all of it: 8 in base 8 is "8#10#", five
// characters, so width 6 adds one space. 171 in base 11 is 146, since 121 + 44 + 6 = 171.
INSTANTIATE_TEST_SUITE_P(
    based_fields, integer_output,
    testing::Values(integer_case{255, 0, 16, "16#FF#"}, integer_case{-5, 0, 2, "-2#101#"},
                    integer_case{8, 6, 8, " 8#10#"}, integer_case{-5, 9, 2, "  -2#101#"},
                    integer_case{0, 0, 2, "2#0#"}, integer_case{9, 0, 9, "9#10#"},
                    integer_case{171, 0, 11, "11#146#"}, integer_case{INT32_MAX, 15, 16, "   16#7FFFFFFF#"},
                    integer_case{INT32_MIN, 0, 16, "-16#80000000#"},
                    integer_case{0xABCDE, 0, 16, "16#ABCDE#"},
                    integer_case{INT32_MIN, 0, 2, "-2#10000000000000000000000000000000#"}));

// The default width equals the 11 characters of "-2147483648", so 42 gets nine spaces and
// INT32_MIN gets none.
TEST(integer_output, default_width_holds_the_widest_image) {
  recording_output out;
  console::put(out.file(), 42);
  console::put(out.file(), INT32_MIN);
  EXPECT_EQ(out.recorder().requests(), (requests{"         42", "-2147483648"}));
}

TEST(integer_output, widest_field_is_max_field) {
  recording_output out;
  console::put(out.file(), INT32_MIN, fixed::max_field, 2);
  // Base 2 with the most negative item gives the longest image: a sign, the base, two number signs
  // and 32 digits, 36 characters in all. The subtraction below is unsigned, so max_field must not
  // be smaller than that.
  const std::string image = "-2#10000000000000000000000000000000#";
  EXPECT_EQ(out.recorder().requests(), requests{std::string(fixed::max_field - image.size(), ' ') + image});
  EXPECT_EQ(out.file().col, fixed::max_field + 1U);
}

// Standard output never bounds its lines; a file that does keeps each field
// on one line. Lines of 5 here: a field fits when it ends in column 5.
struct bounded_line_case {
  const char* name;
  const char* before;  // written first
  int width;           // of the integer 7's field
  requests expected;
  std::uint32_t line;  // afterwards
  std::uint32_t col;   // afterwards
  friend void PrintTo(const bounded_line_case& c, std::ostream* os) { *os << c.name; }
};

// Kept apart from integer_output because these cases need a line length set on the file before
// anything is written.
class bounded_line : public testing::TestWithParam<bounded_line_case> {};

TEST_P(bounded_line, keeps_a_field_on_one_line) {
  const bounded_line_case& c = GetParam();
  recording_output out;
  // The limit has to be set before the first put, so that the integer's field is measured against
  // it.
  out.file().line_length = 5;
  console::put(out.file(), c.before);
  console::put(out.file(), 7, c.width);
  EXPECT_EQ(out.recorder().requests(), c.expected);
  EXPECT_EQ(out.file().line, c.line);
  EXPECT_EQ(out.file().col, c.col);
}

INSTANTIATE_TEST_SUITE_P(
    fields, bounded_line,
    testing::Values(bounded_line_case{"as_long_as_the_line", "", 5, {"    7"}, 1, 6},
                    bounded_line_case{"ending_in_the_last_column", "ab", 3, {"ab", "  7"}, 1, 6},
                    bounded_line_case{"one_column_too_many", "abc", 3, {"abc", "\n", "  7"}, 2, 4}),
    [](const testing::TestParamInfo<bounded_line_case>& param_info) {
      return std::string(param_info.param.name);
    });

// A field of 6 cannot fit even on a fresh line of 5, so breaking the line would not help. The
// error must come before any request, the line terminator included.
TEST(bounded_line, refuses_a_field_longer_than_the_line) {
  recording_output out;
  out.file().line_length = 5;
  EXPECT_TRUE(message_starts_with(raised<console::LAYOUT_ERROR>([&] { console::put(out.file(), 7, 6); }),
                                  output_tag));
  EXPECT_TRUE(out.recorder().requests().empty());
  EXPECT_EQ(out.file().col, 1U);
}

// In each case one of the two values is out of range and the other is acceptable, so the error can
// be traced to a single argument.
struct bad_field {
  int width;
  int base;
  friend void PrintTo(const bad_field& c, std::ostream* os) {
    *os << "width " << c.width << " base " << c.base;
  }
};

class integer_output_refuses : public testing::TestWithParam<bad_field> {};

TEST_P(integer_output_refuses, width_or_base_out_of_range) {
  recording_output out;
  // Text written beforehand puts the column at 3, so a refused call that reset or advanced it
  // would show.
  console::put(out.file(), "ab");
  EXPECT_TRUE(message_starts_with(raised<errors::CONSTRAINT_ERROR>([&] {
                                    console::put(out.file(), 7, GetParam().width, GetParam().base);
                                  }),
                                  output_tag));
  EXPECT_EQ(out.recorder().requests(), requests{"ab"});
  EXPECT_EQ(out.file().col, 3U);
}

// The accepted ranges are 0 to max_field for the width and 2 to 16 for the base. The cases take
// the values just outside both ends, and some far below.
INSTANTIATE_TEST_SUITE_P(fields, integer_output_refuses,
                         testing::Values(bad_field{-1, 10}, bad_field{fixed::max_field + 1, 10},
                                         bad_field{INT_MIN, 10}, bad_field{4, 1}, bad_field{4, 17},
                                         bad_field{4, 0}, bad_field{4, -10}));

// An operation and one of its requests that the stream answers otherwise
// than by taking it whole. Every case starts after "abc" was written (col 4,
// line 1), so an unchanged column shows.
struct refused_case {
  const char* name;
  operation run;
  // Counted from 1 and without the "abc" written beforehand.
  std::size_t refused;  // which request of the operation the stream disturbs
  // Applies when the request is refused. It equals the number of the refused request in each case,
  // because the operation stops there. An interrupted operation goes on, so interrupted_write does
  // not use this field.
  std::size_t made;     // requests the operation makes in all
  std::uint32_t line;   // afterwards
  friend void PrintTo(const refused_case& c, std::ostream* os) { *os << c.name; }
};

// The line values show when each operation counts a line. put_line counts it even when the request
// holding the terminator is refused, hence 2, but not when the leading part of a long item fails,
// hence 1. new_line counts a line after its request has succeeded: with the second of three
// refused, one line is counted and the result is 2.
const std::array refused_cases{
    refused_case{"put", [](text_file& f) { console::put(f, "defg"); }, 1, 1, 1},
    refused_case{"put_line", [](text_file& f) { console::put_line(f, "defg"); }, 1, 1, 2},
    refused_case{"put_line_longer_than_the_block_leading_part",
                 [](text_file& f) { console::put_line(f, longer_line); }, 1, 1, 1},
    refused_case{"put_line_longer_than_the_block_with_terminator",
                 [](text_file& f) { console::put_line(f, longer_line); }, 2, 2, 2},
    refused_case{"new_line_3_first", [](text_file& f) { console::new_line(f, 3); }, 1, 1, 1},
    refused_case{"new_line_3_second", [](text_file& f) { console::new_line(f, 3); }, 2, 2, 2},
    refused_case{"new_line_3_third", [](text_file& f) { console::new_line(f, 3); }, 3, 3, 3},
    refused_case{"integer_put", [](text_file& f) { console::put(f, -1234, 8); }, 1, 1, 1},
    refused_case{"terminate_line", [](text_file& f) { console::terminate_line(f); }, 1, 1, 1}};

// Joins both parameters, as in "put_nothing_taken", because the case name alone would appear once
// for each kind of refusal and test names must be unique.
std::string case_and_refusal(const testing::TestParamInfo<std::tuple<refused_case, refusal>>& param_info) {
  return std::string(std::get<0>(param_info.param).name) + "_" +
         test_support::name_of(std::get<1>(param_info.param));
}

// A refused write raises DEVICE_ERROR.
class refused_write : public testing::TestWithParam<std::tuple<refused_case, refusal>> {};

TEST_P(refused_write, raises_device_error_and_keeps_the_column) {
  const refused_case& c = std::get<0>(GetParam());
  recording_output out;
  console::put(out.file(), "abc");
  // This must follow the put of "abc", or that request would be the first one counted.
  out.recorder().refuse(c.refused, std::get<1>(GetParam()));
  EXPECT_TRUE(message_starts_with(raised<console::DEVICE_ERROR>([&] { c.run(out.file()); }), output_tag));
  // The 1 stands for "abc". The refused request is recorded too, and any further request would
  // show that the operation carried on after the failure.
  EXPECT_EQ(out.recorder().requests().size(), 1 + c.made);
  EXPECT_EQ(out.file().line, c.line);
  // The column stays at 4 even where new_line has already written one or two terminators, so it is
  // reset after the last of them and not after each one.
  EXPECT_EQ(out.file().col, 4U);
}

// Nine operations and two kinds of refusal give 18 tests. The interrupted kind is left out because
// it leads to a repeated request, not an error.
INSTANTIATE_TEST_SUITE_P(operations, refused_write,
                         testing::Combine(testing::ValuesIn(refused_cases),
                                          testing::Values(refusal::nothing_taken, refusal::short_count)),
                         case_and_refusal);

// A request that a signal cuts short is made again for the bytes it did not
// take, and the operation ends as it would have without the signal.
class interrupted_write : public testing::TestWithParam<refused_case> {};

TEST_P(interrupted_write, goes_on_from_the_first_byte_not_taken) {
  const refused_case& c = GetParam();
  // The same operation on a second, untroubled file supplies the expected result, so the table
  // needs no separate values for interruptions.
  recording_output undisturbed;
  console::put(undisturbed.file(), "abc");
  c.run(undisturbed.file());
  recording_output out;
  console::put(out.file(), "abc");
  out.recorder().refuse(c.refused, refusal::interrupted);
  c.run(out.file());
  // The request after "abc" that was cut short, then the half it left.
  requests expected = undisturbed.recorder().requests();
  // "abc" sits at index 0, so the number of the request, counted from 1, serves directly as its
  // index.
  const std::string cut = expected.at(c.refused);
  // The recorder takes the first half, rounded down, and the rest must be sent again. "defg" is
  // followed by "fg", and "defg\n" by "fg\n". For a lone "\n" half is 0 bytes, so the whole
  // request appears twice.
  expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.refused) + 1, cut.substr(cut.size() / 2));
  EXPECT_EQ(out.recorder().requests(), expected);
  // Equal accepted text shows that no byte was lost or written twice, which the list of requests
  // alone does not show directly.
  EXPECT_EQ(out.recorder().accepted(), undisturbed.recorder().accepted());
  EXPECT_EQ(out.file().line, undisturbed.file().line);
  EXPECT_EQ(out.file().col, undisturbed.file().col);
}

INSTANTIATE_TEST_SUITE_P(operations, interrupted_write, testing::ValuesIn(refused_cases),
                         [](const testing::TestParamInfo<refused_case>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The four operations check the file before they write anything.
struct checked_case {
  const char* name;
  operation run;
  // False for the empty put, which must still raise the errors for a closed or input file although
  // it has nothing to write.
  bool writes;  // whether the operation writes anything on an open output file
  friend void PrintTo(const checked_case& c, std::ostream* os) { *os << c.name; }
};

class file_check : public testing::TestWithParam<checked_case> {};

TEST_P(file_check, file_not_open_raises_status_error) {
  text_file not_open;
  EXPECT_TRUE(
      message_starts_with(raised<console::STATUS_ERROR>([&] { GetParam().run(not_open); }), file_tag));
  EXPECT_EQ(not_open.col, 1U);
  EXPECT_EQ(not_open.line, 1U);
}

TEST_P(file_check, input_file_raises_mode_error_and_writes_nothing) {
  recording_output in(file_mode::IN_FILE);
  // The mode is checked before the stream is touched, so the recorder must stay empty and the
  // counters unchanged.
  EXPECT_TRUE(message_starts_with(raised<console::MODE_ERROR>([&] { GetParam().run(in.file()); }), file_tag));
  EXPECT_TRUE(in.recorder().requests().empty());
  EXPECT_EQ(in.file().col, 1U);
  EXPECT_EQ(in.file().line, 1U);
}

TEST_P(file_check, other_modes_are_writable) {
  for (const file_mode mode : {file_mode::OUT_FILE, file_mode::INOUT_FILE, file_mode::APPEND_FILE}) {
    recording_output out(mode);
    GetParam().run(out.file());
    // Both sides are negated forms of the same fact: nothing is accepted exactly when the
    // operation is not expected to write. The mode is printed as a number to tell the passes of
    // the loop apart.
    EXPECT_EQ(out.recorder().accepted().empty(), !GetParam().writes) << static_cast<int>(mode);
  }
}

// terminate_line is absent because it does not follow these rules: on an input file it returns
// without an error, as its own test above shows.
INSTANTIATE_TEST_SUITE_P(
    operations, file_check,
    testing::Values(checked_case{"put", [](text_file& f) { console::put(f, "a"); }, true},
                    checked_case{"put_empty", [](text_file& f) { console::put(f, ""); }, false},
                    checked_case{"put_line", [](text_file& f) { console::put_line(f, "a"); }, true},
                    checked_case{"new_line", [](text_file& f) { console::new_line(f, 1); }, true},
                    checked_case{"integer_put", [](text_file& f) { console::put(f, 7, 2); }, true}),
    [](const testing::TestParamInfo<checked_case>& param_info) {
      return std::string(param_info.param.name);
    });

}  // namespace
