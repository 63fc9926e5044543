/*
 * Checks get_line, mostly through read_line: which characters it stores, the count it returns, how
 * the page, line and column counters move, what stays unread and which error ends a read. A
 * typical test puts bytes on an input_stream of a chosen source, reads into a buffer, and compares
 * the stored text and the counters before asking for the unread rest. The tables run the same
 * steps over many inputs, and the last tests cover files that are not open or not readable and the
 * location an error carries.
 */
#include "console/text_input.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/io_errors.h"
#include "console/text_file.h"
#include "tests/support/counters.h"
#include "tests/support/current_file.h"
#include "tests/support/error_check.h"
#include "tests/support/input_stream.h"
#include "tests/support/integer_read.h"
#include "tests/support/text.h"

namespace {

using namespace std::string_view_literals;
using test_support::buffering;
using test_support::counters;
using test_support::counters_of;
using test_support::expect_raised;
using test_support::input_stream;
using test_support::letters;
using test_support::raised;
using test_support::read_line;
using test_support::rest;
using test_support::source;
using test_support::unread_parts;

// get_line's buffer here: larger than the buffer the C library reads a pipe
// or a file with, so that a line stored whole spans refills of that buffer.
constexpr std::size_t line_buffer_size = std::size_t{3} * BUFSIZ;

// ---------------------------------------------------------------- reading

TEST(text_input_reading, raises_device_error_when_the_system_refuses_the_read) {
  // Opening a directory for reading succeeds, but reading from it fails, so the error arises in
  // the read itself and not earlier.
  const int directory = ::open(".", O_RDONLY);
  ASSERT_GE(directory, 0);
  std::FILE* stream = ::fdopen(directory, "r");
  ASSERT_NE(stream, nullptr);
  console::text_file file;
  console::open_on_stream(file, stream, console::file_mode::IN_FILE, false);
  std::vector<char> item(4);
  EXPECT_THROW(static_cast<void>(read_line(file, item)), console::DEVICE_ERROR);
  std::fclose(stream);
}

// ---------------------------------------------------------------- line ends

// The lines get_line stores, one after another up to the end of input: CR
// LF ends a line as LF does, and any other CR is stored as an ordinary
// character.
struct translation_case {
  std::string_view input;
  std::vector<std::string_view> lines;
  friend void PrintTo(const translation_case& c, std::ostream* out) {
    *out << '"' << test_support::escaped(c.input) << '"';
  }
};

class text_input_line_end_translation : public testing::TestWithParam<translation_case> {};

TEST_P(text_input_line_end_translation, takes_cr_lf_as_one_line_end_and_keeps_any_other_cr) {
  input_stream input(source::pipe, GetParam().input);
  std::vector<char> item(line_buffer_size);
  std::vector<std::string> lines;
  // The loop has no other way out than the exception, so the test also shows that the input ends
  // with END_ERROR and not with an extra empty line. The lines gathered before it survive, as the
  // vector lives outside the lambda.
  EXPECT_TRUE(raised<console::END_ERROR>([&] {
    for (;;) {
      // The buffer is reused without clearing; last keeps leftovers of a longer line out of the
      // next string.
      const std::int32_t last = read_line(input.file(), item);
      lines.emplace_back(item.data(), static_cast<std::size_t>(last));
    }
  }));
  // The expected views are copied into strings, because vectors of different element types do not
  // compare.
  EXPECT_EQ(lines, std::vector<std::string>(GetParam().lines.begin(), GetParam().lines.end()))
      << test_support::escaped(GetParam().input);
}

// In CR CR LF the first CR is followed by another CR and is stored, while the second belongs to
// the line end, which leaves a line of one CR. In LF CR the LF ends an empty line, and the CR
// before the end of input forms a line of its own.
INSTANTIATE_TEST_SUITE_P(
    cases, text_input_line_end_translation,
    testing::Values(translation_case{"\r\n", {""}}, translation_case{"a\r\nb\r\n", {"a", "b"}},
                    translation_case{"\r\n\r\n", {"", ""}}, translation_case{"\r\r\n", {"\r"}},
                    translation_case{"\rx", {"\rx"}}, translation_case{"\r", {"\r"}},
                    translation_case{"x\r", {"x\r"}}, translation_case{"\r\r\r", {"\r\r\r"}},
                    translation_case{"\n\r", {"", "\r"}}, translation_case{"\n\r\r", {"", "\r\r"}}));

// ---------------------------------------------------------------- get_line

std::string stored(const std::vector<char>& item, std::int32_t last) {
  // last is a count and not an index, so 0 gives an empty string. The explicit length also keeps
  // NUL characters inside the line.
  return {item.data(), static_cast<std::size_t>(last)};
}

// What one read with a buffer of line_buffer_size must give. If the LF is reached, line becomes 2
// and col 1; if the buffer fills first, line stays 1 and col is last + 1.
struct long_line_case {
  std::size_t length;  // characters before the LF
  std::int32_t last;
  std::uint32_t line;
  std::uint32_t col;
  std::size_t unread_from_line;  // characters of the line, LF included, that stay unread
};

class text_input_get_line_long : public testing::TestWithParam<std::tuple<long_line_case, source>> {};

TEST_P(text_input_get_line_long, stores_at_most_the_buffer_and_leaves_the_rest_of_the_line) {
  const auto& [c, kind] = GetParam();
  // letters makes neighbouring characters differ, so a piece lost or stored twice where the C
  // library refills its buffer would show.
  const std::string line = letters(c.length) + "\n";
  input_stream input(kind, line + "next\n");
  std::vector<char> item(line_buffer_size);

  const std::int32_t last = read_line(input.file(), item);

  EXPECT_EQ(last, c.last);
  EXPECT_EQ(stored(item, last), line.substr(0, static_cast<std::size_t>(c.last)));
  EXPECT_EQ(counters_of(input.file()), (counters{1, c.line, c.col}));
  // For a line one character longer than the buffer, line.size() is the buffer size plus 2, and
  // the last two characters, a letter and the LF, stay unread. With unread_from_line 0 the substr
  // starts at the very end, which is allowed and gives an empty string.
  EXPECT_EQ(rest(input.file()), line.substr(line.size() - c.unread_from_line) + "next\n");
}

// One character less than the buffer leaves room to go on to the LF and consume it. An exact fit
// stops before the LF, so the line is not yet ended and its LF is the one unread character.
INSTANTIATE_TEST_SUITE_P(
    around_the_buffer_size, text_input_get_line_long,
    testing::Combine(
        testing::Values(long_line_case{line_buffer_size - 1, line_buffer_size - 1, 2, 1, 0},
                        long_line_case{line_buffer_size, line_buffer_size, 1, line_buffer_size + 1, 1},
                        long_line_case{line_buffer_size + 1, line_buffer_size, 1, line_buffer_size + 1, 2}),
        testing::Values(source::pipe, source::regular_file)),
    [](const auto& test) {
      // name is not among the using declarations above; it is found through the namespace of its
      // argument.
      return std::string(name(std::get<1>(test.param))) + "_" +
             std::to_string(std::get<0>(test.param).length);
    });

TEST(text_input_get_line, adds_the_buffer_length_to_col_when_the_buffer_fills) {
  input_stream input(source::pipe, "xabcdefg\n");
  console::text_file& file = input.file();
  // This read moves col from 1 to 2, so that the next one starts inside the line. A reader that
  // set col to the buffer length plus 1 would then give 5, where adding 4 to 2 gives the expected
  // 6.
  std::vector<char> first(1);
  EXPECT_EQ(read_line(file, first), 1);
  std::vector<char> item(4);
  EXPECT_EQ(read_line(file, item), 4);
  EXPECT_EQ(stored(item, 4), "abcd");
  EXPECT_EQ(counters_of(file), (counters{1, 1, 6}));
  EXPECT_EQ(read_line(file, item), 3);
  EXPECT_EQ(stored(item, 3), "efg");
  EXPECT_EQ(counters_of(file), (counters{1, 2, 1}));
}

// The same when the character that fills the buffer is one at or below CR
// that ends no line.
TEST(text_input_get_line, counts_the_buffer_length_whatever_character_fills_it) {
  // The sv suffix takes the length from the literal; built from a plain char pointer, the last
  // view would end at its NUL. In each input the fourth character fills the buffer and counts as
  // one column, a tab included, so col goes from 1 to 5.
  for (const std::string_view line : {"abc\td\n"sv, "abc\rd\n"sv, "abc\fd\n"sv, "abc\0d\n"sv}) {
    input_stream input(source::pipe, line);
    std::vector<char> item(4);
    EXPECT_EQ(read_line(input.file(), item), 4) << test_support::escaped(line);
    EXPECT_EQ(stored(item, 4), line.substr(0, 4)) << test_support::escaped(line);
    EXPECT_EQ(counters_of(input.file()), (counters{1, 1, 5})) << test_support::escaped(line);
    EXPECT_EQ(rest(input.file()), "d\n") << test_support::escaped(line);
  }
}

TEST(text_input_get_line, consumes_an_empty_rest_of_line_and_stores_nothing) {
  input_stream input(source::pipe, "x\nnext\n");
  console::text_file& file = input.file();
  std::vector<char> first(1);
  // A full buffer of one character takes the x and leaves its LF unread, so the next read meets a
  // line with nothing left but its end.
  EXPECT_EQ(read_line(file, first), 1);
  std::vector<char> item(line_buffer_size, '#');
  EXPECT_EQ(read_line(file, item), 0);
  // The filler shows that the line end was not written into the buffer either.
  EXPECT_EQ(item[0], '#');
  EXPECT_EQ(counters_of(file), (counters{1, 2, 1}));
  EXPECT_EQ(rest(file), "next\n");
}

TEST(text_input_get_line, leaves_the_positions_after_the_last_stored_one_alone) {
  input_stream input(source::pipe, "ab\n");
  std::vector<char> item(5, '#');
  EXPECT_EQ(read_line(input.file(), item), 2);
  EXPECT_EQ(std::string(item.begin(), item.end()), "ab###");
}

// The count get_line returns is 32-bit, so the largest buffer it takes holds
// INT32_MAX characters. Reserved but never touched beyond the line read, the
// buffer costs no memory.
TEST(text_input_get_line, takes_a_buffer_of_int32_max_characters) {
  const auto size = static_cast<std::size_t>(INT32_MAX);
  void* mapped =
      mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // Where the address space is too small for the mapping, the test is skipped, as that says
  // nothing about the reader.
  if (mapped == MAP_FAILED) {
    GTEST_SKIP() << "no room for 2 GiB of address space here";
  }
  input_stream input(source::pipe, "ab\n");
  EXPECT_EQ(read_line(input.file(), std::span<char>(static_cast<char*>(mapped), size)), 2);
  EXPECT_EQ(std::string_view(static_cast<const char*>(mapped), 2), "ab");
  // The checks above are EXPECT and not ASSERT, because a failed ASSERT would return before the
  // memory is unmapped.
  munmap(mapped, size);
}

TEST(text_input_get_line, from_an_empty_buffer_reads_nothing_even_at_end_of_input) {
  input_stream input(source::pipe, "");
  std::span<char> empty;
  // With room in the buffer this empty input would raise END_ERROR, so the size of the buffer has
  // to be looked at before the input.
  EXPECT_EQ(read_line(input.file(), empty), 0);
  input_stream more(source::pipe, "abc\n");
  EXPECT_EQ(read_line(more.file(), empty), 0);
  EXPECT_EQ(rest(more.file()), "abc\n");
}

TEST(text_input_get_line, ends_a_last_line_without_terminator_at_end_of_input) {
  for (const source kind : {source::pipe, source::regular_file}) {
    input_stream input(kind, "abc");
    console::text_file& file = input.file();
    std::vector<char> item(line_buffer_size);
    const std::int32_t last = read_line(file, item);
    EXPECT_EQ(stored(item, last), "abc") << name(kind);
    EXPECT_EQ(counters_of(file), (counters{1, 2, 1})) << name(kind);
    EXPECT_THROW(static_cast<void>(read_line(file, item)), console::END_ERROR) << name(kind);
    // The integer reader must find the same file at its end after get_line has been there.
    EXPECT_EQ(test_support::read_integer(file).outcome, test_support::integer_outcome::end_error)
        << name(kind);
  }
}

TEST(text_input_get_line, at_end_of_input_raises_end_error_and_changes_nothing) {
  input_stream input(source::pipe, "x");
  console::text_file& file = input.file();
  std::vector<char> first(1);
  // The full buffer leaves the line open at column 2. The next read meets the end of input with
  // nothing stored, so it raises instead of ending the line, and line and col must stay as they
  // are.
  EXPECT_EQ(read_line(file, first), 1);
  std::vector<char> item(line_buffer_size, '#');
  std::int32_t size = 77;
  EXPECT_THROW(size = read_line(file, item), console::END_ERROR);
  // The exception comes before the assignment, so size keeps its old value.
  EXPECT_EQ(size, 77);
  EXPECT_EQ(item[0], '#');
  EXPECT_EQ(counters_of(file), (counters{1, 1, 2}));
}

TEST(text_input_get_line, keeps_what_it_stored_before_a_read_error) {
  input_stream input(source::failing_read, "ab");
  std::vector<char> item(line_buffer_size, '#');
  std::int32_t size = 77;
  EXPECT_THROW(size = read_line(input.file(), item), console::DEVICE_ERROR);
  EXPECT_EQ(size, 77);
  // The count is lost with the exception, so the buffer itself has to show the result: two
  // characters arrived before the failure, and the filler after them is untouched.
  EXPECT_EQ(std::string(item.data(), 3), "ab#");
}

// Successive get_line calls on one input: what each stores, and the counters
// after it.
struct stored_line {
  std::string_view text;
  // In the order page, line, column.
  counters after;
};

struct line_case {
  const char* name;
  std::string_view input;
  std::vector<stored_line> lines;
  // Empty when the last listed line also took the end of the input.
  std::string_view unread;  // after the last get_line
  friend void PrintTo(const line_case& c, std::ostream* out) { *out << c.name; }
};

using line_case_on = std::tuple<line_case, source>;

class text_input_get_line_terminators : public testing::TestWithParam<line_case_on> {};

TEST_P(text_input_get_line_terminators, store_every_other_character_and_count_the_line_and_page_ends) {
  const auto& [c, kind] = GetParam();
  input_stream input(kind, c.input);
  console::text_file& file = input.file();
  std::vector<char> item(line_buffer_size);
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const std::int32_t last = read_line(file, item);
    EXPECT_EQ(stored(item, last), c.lines[i].text) << "line " << i + 1;
    EXPECT_EQ(counters_of(file), c.lines[i].after) << "line " << i + 1;
  }
  EXPECT_EQ(rest(file), c.unread);
}

std::string line_case_name(const testing::TestParamInfo<line_case_on>& test) {
  // The source is part of the name because the same case runs on more than one source, and test
  // names within a suite must differ.
  return std::string(std::get<0>(test.param).name) + "_" + std::string(name(std::get<1>(test.param)));
}

// The same on a pipe and on a regular file.
INSTANTIATE_TEST_SUITE_P(
    on_every_source, text_input_get_line_terminators,
    testing::Combine(testing::Values(line_case{"every_character_but_lf",
                                               "\r\f\0\xff\x7f\t a\n"sv,
                                               {{"\r\f\0\xff\x7f\t a"sv, {1, 2, 1}}},
                                               ""},
                                     line_case{"cr_lf_is_one_line_end",
                                               "ab\r\n\r\ncd\r\n",
                                               {{"ab", {1, 2, 1}}, {"", {1, 3, 1}}, {"cd", {1, 4, 1}}},
                                               ""}),
                     testing::Values(source::pipe, source::regular_file)),
    line_case_name);

INSTANTIATE_TEST_SUITE_P(
    on_one_source, text_input_get_line_terminators,
    testing::Values(
        // On a pipe a form feed is an ordinary character.
        line_case_on{{"form_feed_after_the_line", "ab\n\fcd\n", {{"ab", {1, 2, 1}}, {"\fcd", {1, 3, 1}}}, ""},
                     source::pipe},
        // On a regular file one right after the line end is taken as a page
        // end; one inside the line is stored.
        line_case_on{{"form_feed_after_the_line", "ab\n\fcd\n", {{"ab", {2, 1, 1}}}, "cd\n"},
                     source::regular_file},
        line_case_on{{"form_feed_after_a_cr_lf", "ab\r\n\fcd\n", {{"ab", {2, 1, 1}}}, "cd\n"},
                     source::regular_file},
        line_case_on{{"form_feed_inside_the_line", "a\fb\n", {{"a\fb", {1, 2, 1}}}, ""},
                     source::regular_file},
        line_case_on{
            {"cr_without_lf_is_stored", "a\rb\r\r\nc\r", {{"a\rb\r", {1, 2, 1}}, {"c\r", {1, 3, 1}}}, ""},
            source::pipe}),
    line_case_name);

// A console cannot be read past the line end without waiting for the user;
// only a regular file is. What get_line looked at past the line end is the
// one character the reader holds; a CR there is not looked past.
struct look_past_case {
  const char* name;
  source kind;
  std::string_view input;  // "ab", a line end, and more
  unread_parts after;
  // The member name hides the function of that name here, so the call has to be qualified.
  friend void PrintTo(const look_past_case& c, std::ostream* out) {
    *out << c.name << " on " << test_support::name(c.kind);
  }
};

class text_input_get_line_look_past : public testing::TestWithParam<look_past_case> {};

TEST_P(text_input_get_line_look_past, the_lf_reads_at_most_the_next_character) {
  const look_past_case& c = GetParam();
  // Without buffering the C library does not read ahead by itself, so whatever is gone from the
  // source was asked for by the reader.
  input_stream input(c.kind, c.input, buffering::unbuffered);
  std::vector<char> item(line_buffer_size);
  EXPECT_EQ(read_line(input.file(), item), 2);
  EXPECT_EQ(take_unread_parts(input), c.after);
}

// On the pipe nothing past the LF is taken. On a regular file c is held and d is still unread;
// after a lone CR the reader holds just that CR and has not yet looked whether an LF follows.
INSTANTIATE_TEST_SUITE_P(
    cases, text_input_get_line_look_past,
    testing::Values(look_past_case{"text", source::pipe, "ab\ncd", {"", "", "cd"}},
                    look_past_case{"text", source::regular_file, "ab\ncd", {"c", "", "d"}},
                    look_past_case{"cr_lf", source::regular_file, "ab\r\ncd", {"c", "", "d"}},
                    look_past_case{"lone_cr", source::regular_file, "ab\n\rcd", {"\r", "", "cd"}}),
    [](const testing::TestParamInfo<look_past_case>& test) {
      // Two cases are called "text", so the source is needed to tell them apart.
      return std::string(test.param.name) + "_" + std::string(name(test.param.kind));
    });

TEST(text_input_get_line, without_a_file_reads_current_input) {
  input_stream input(source::pipe, "ab\ncd\n");
  // Named, so that the redirection is still in place when get_line is called without a file.
  const test_support::current_file_is redirected(console::current_input, input.file());
  std::vector<char> item(line_buffer_size);
  const std::int32_t last = console::get_line(item);
  EXPECT_EQ(stored(item, last), "ab");
  EXPECT_EQ(rest(input.file()), "cd\n");
}

// ---------------------------------------------------------------- file checks

TEST(text_input_file_checks, a_file_that_is_not_open_raises_status_error) {
  console::text_file closed;
  std::vector<char> item(4);
  EXPECT_THROW(static_cast<void>(read_line(closed, item)), console::STATUS_ERROR);
  // On an open file an empty buffer returns 0 without reading. Here it must raise all the same, so
  // the file check has to come before that early return.
  EXPECT_THROW(static_cast<void>(read_line(closed, std::span<char>{})), console::STATUS_ERROR);
}

TEST(text_input_file_checks, only_in_and_inout_files_are_readable) {
  for (const auto mode : {console::file_mode::OUT_FILE, console::file_mode::APPEND_FILE}) {
    input_stream input(source::pipe, "ab\n");
    // Only the mode changes; the stream below could still be read, so the error must come from the
    // mode check.
    input.file().mode = mode;
    std::vector<char> item(4);
    EXPECT_THROW(static_cast<void>(read_line(input.file(), item)), console::MODE_ERROR);
    EXPECT_THROW(static_cast<void>(read_line(input.file(), std::span<char>{})), console::MODE_ERROR);
    // Back to a readable mode, so that the whole input can be found again: the refused calls
    // consumed nothing.
    input.file().mode = console::file_mode::IN_FILE;
    EXPECT_EQ(rest(input.file()), "ab\n");
  }
  input_stream input(source::pipe, "ab\n");
  input.file().mode = console::file_mode::INOUT_FILE;
  std::vector<char> item(4);
  EXPECT_EQ(read_line(input.file(), item), 2);
}

// Only the uncaught-error report shows these, and it must name the raising
// statement without the build machine's directories.
TEST(text_input_errors, carry_the_source_file_and_line_that_raised_them) {
  // The whole text has to match, and the set before the dot has no slash: a name like
  // some_file.cpp:120 passes, the same name with a directory in front does not. A line number of 0
  // fails as well.
  const auto location_tag = testing::MatchesRegex("[a-z_]+\\.cpp:[1-9][0-9]*");
  std::vector<char> item(4);
  input_stream empty(source::pipe, "");
  expect_raised<console::END_ERROR>([&] { static_cast<void>(read_line(empty.file(), item)); },
                                    "CONSOLE.END_ERROR", location_tag);
  // With no bytes before the failure, the first read already hits it.
  input_stream failing(source::failing_read, "");
  expect_raised<console::DEVICE_ERROR>([&] { static_cast<void>(read_line(failing.file(), item)); },
                                       "CONSOLE.DEVICE_ERROR", location_tag);
  console::text_file closed;
  expect_raised<console::STATUS_ERROR>([&] { static_cast<void>(read_line(closed, item)); },
                                       "CONSOLE.STATUS_ERROR", location_tag);
}

}  // namespace
