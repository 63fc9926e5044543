// The input reader at its edges: what ends a literal, the end of input behind
// a lone CR, and what stays unread of a file at the end of a run.

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/integer_input.h"
#include "console/io_errors.h"
#include "console/text_file.h"
#include "console/text_input.h"
#include "tests/support/byte_stream.h"
#include "tests/support/error_check.h"
#include "tests/support/input_stream.h"
#include "tests/support/integer_read.h"
#include "tests/support/text.h"

namespace {

using test_support::after_chunks;
using test_support::chunked_stream;
using test_support::input_stream;
using test_support::integer_outcome;
using test_support::raised;
using test_support::rest;
using test_support::source;
using test_support::stream_in_chunks;
using test_support::try_read_integer;

// A literal ends at the first character that cannot continue it, and that
// character stays unread: a line end (CR LF read as one), a lone CR, a tab, a
// form feed, the end of input.
struct literal_end_case {
  const char* name;
  std::string_view input;
  std::uint32_t col;  // after the read
  std::string_view unread;
  friend void PrintTo(const literal_end_case& c, std::ostream* out) { *out << c.name; }
};

class literal_end : public testing::TestWithParam<literal_end_case> {};

TEST_P(literal_end, leaves_the_character_that_ended_the_literal_unread) {
  const literal_end_case& c = GetParam();
  for (const source kind : test_support::standard_input_sources) {
    input_stream input(kind, c.input);
    EXPECT_EQ(try_read_integer(input.file()).value, 12) << name(kind);
    EXPECT_EQ(input.file().col, c.col) << name(kind);
    EXPECT_EQ(rest(input.file()), c.unread) << name(kind);
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, literal_end,
    testing::Values(
        literal_end_case{"line_feed", "12\nc", 3, "\nc"}, literal_end_case{"cr_lf", "12\r\nc", 3, "\nc"},
        literal_end_case{"lone_cr", "12\rc", 3, "\rc"}, literal_end_case{"tab", "12\tc", 3, "\tc"},
        literal_end_case{"form_feed", "12\fc", 3, "\fc"}, literal_end_case{"end_of_input", "12", 3, ""},
        literal_end_case{"after_blanks", " \t12\x0e\xff\n", 5, "\x0e\xff\n"}),
    [](const testing::TestParamInfo<literal_end_case>& test) { return std::string(test.param.name); });

// The character after a CR that ends a literal is read only when the CR
// itself is: a read that would fail there leaves the answer whole.
TEST(literal_end, a_cr_that_ends_it_is_not_looked_past) {
  input_stream input(source::failing_read, "5\r");
  EXPECT_EQ(try_read_integer(input.file()), (test_support::integer_read{integer_outcome::value, 5}));
  EXPECT_THROW(static_cast<void>(console::getc(input.file())), console::DEVICE_ERROR);
}

// The end-of-input tests below trust that a chunked stream goes on delivering
// after an empty chunk when it is asked again, as a terminal does: only then
// can they see a read the layer should not have made. Each row is read with
// fgetc to its `ends`-th end of input or read error, the stream's indicators
// cleared after each, which shows as '|' for an end and '!' for an error.
struct chunk_case {
  const char* name;
  std::vector<std::string> chunks;
  after_chunks then;
  bool unbuffered;  // each read of the C library asks for one byte
  int ends;
  std::string_view delivered;
  std::size_t reads;
  friend void PrintTo(const chunk_case& c, std::ostream* out) { *out << c.name; }
};

class chunked_input : public testing::TestWithParam<chunk_case> {};

TEST_P(chunked_input, delivers_each_chunk_in_reads_of_its_own) {
  const chunk_case& c = GetParam();
  const chunked_stream typed = stream_in_chunks(c.chunks, c.then);
  std::FILE* stream = typed.stream.get();
  if (c.unbuffered) {
    ASSERT_EQ(std::setvbuf(stream, nullptr, _IONBF, 0), 0);
  }
  std::string delivered;
  for (int ends = 0; ends < c.ends;) {
    const int ch = std::fgetc(stream);
    if (ch != EOF) {
      delivered.push_back(static_cast<char>(ch));
      continue;
    }
    delivered.push_back(std::ferror(stream) != 0 ? '!' : '|');
    EXPECT_TRUE(std::ferror(stream) == 0 || errno == EIO);
    std::clearerr(stream);
    ++ends;
  }
  EXPECT_EQ(delivered, c.delivered);
  EXPECT_EQ(*typed.reads, c.reads);
}

INSTANTIATE_TEST_SUITE_P(
    cases, chunked_input,
    testing::Values(
        chunk_case{"typed_lines", {"ab", "", "cd"}, after_chunks::end_of_input, false, 3, "ab|cd||", 5},
        chunk_case{
            "a_chunk_longer_than_a_read", {"abc", "", "d"}, after_chunks::end_of_input, true, 2, "abc|d|", 6},
        chunk_case{"read_error_after_the_chunks", {"ab"}, after_chunks::read_error, false, 2, "ab!!", 3},
        chunk_case{"read_error_at_once", {}, after_chunks::read_error, false, 1, "!", 1}),
    [](const testing::TestParamInfo<chunk_case>& test) { return std::string(test.param.name); });

// The dialogue's reads after "12", CR and the end-of-input key, with more
// typed after it: the count 12, the CR rejected and its line discarded, and
// then the end of input, which must stay the end of input.
TEST(line_ends_end_of_input, once_read_behind_a_lone_cr_it_stays_the_end_of_input) {
  chunked_stream typed = stream_in_chunks({"12\r", "", "34\n"});
  input_stream input(std::move(typed.stream));
  console::text_file& file = input.file();
  EXPECT_EQ(try_read_integer(file).value, 12);
  EXPECT_EQ(try_read_integer(file).outcome, integer_outcome::data_error);
  std::array<char, 16> item{};
  EXPECT_EQ(console::get_line(file, item), 1);
  EXPECT_EQ(item[0], '\r');
  EXPECT_TRUE(raised<console::END_ERROR>([&] { static_cast<void>(console::try_get(file)); }));
  EXPECT_EQ(console::getc(file), EOF);
  EXPECT_EQ(*typed.reads, 2U) << "the device was asked again after the end of input";
}

TEST(line_ends_end_of_input, a_lone_cr_taken_back_twice_before_it_reads_again_in_order) {
  chunked_stream typed = stream_in_chunks({"\r", "", "x"});
  input_stream input(std::move(typed.stream));
  console::text_file& file = input.file();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(console::getc(file), '\r');
    console::ungetc('\r', file);
  }
  EXPECT_EQ(console::getc(file), '\r');
  EXPECT_EQ(console::getc(file), EOF);
  EXPECT_EQ(*typed.reads, 2U);
}

// What the C library gives back to a regular file's offset at the end of the
// run is what its stream position says is unread: the position after an
// integer read and the close of the file at shutdown must stand on the first
// character the read did not use, a CR included.
struct unread_rest_case {
  const char* name;
  std::string_view input;
  std::int32_t value;
  long position;  // of the first character left unread
  friend void PrintTo(const unread_rest_case& c, std::ostream* out) { *out << c.name; }
};

class line_ends_at_close : public testing::TestWithParam<unread_rest_case> {};

TEST_P(line_ends_at_close, a_regular_file_is_left_at_the_first_unread_character) {
  const unread_rest_case& c = GetParam();
  input_stream input(source::regular_file, c.input);
  EXPECT_EQ(try_read_integer(input.file()).value, c.value);
  console::close(input.file());
  EXPECT_EQ(std::ftell(input.stream()), c.position);
}

INSTANTIATE_TEST_SUITE_P(cases, line_ends_at_close,
                         testing::Values(unread_rest_case{"lf", "5\nREST", 5, 1},
                                         unread_rest_case{"cr_lf", "5\r\nREST", 5, 1},
                                         unread_rest_case{"lone_cr", "5\rREST", 5, 1},
                                         unread_rest_case{"cr_at_the_end", "5\r", 5, 1},
                                         unread_rest_case{"cr_cr_lf", "5\r\r\nREST", 5, 1},
                                         unread_rest_case{"after_blank_lines", "\r\n\r\n-7\r\n", -7, 6}),
                         [](const testing::TestParamInfo<unread_rest_case>& test) {
                           return std::string(test.param.name);
                         });

// An LF taken back stands for the bytes it was read from: read again it is
// one LF, and at the close they all go back to the file, two for a CR LF and
// one for an LF alone.
TEST(line_ends_at_close, a_line_end_taken_back_gives_back_the_bytes_it_was_read_from) {
  const std::pair<std::string_view, long> cases[] = {{"5 \r\nREST", 2}, {"5 \nREST", 2}};
  for (const auto& [bytes, position] : cases) {
    input_stream input(source::regular_file, bytes);
    EXPECT_EQ(try_read_integer(input.file()).value, 5);
    console::text_file& file = input.file();
    EXPECT_EQ(console::getc(file), ' ');
    EXPECT_EQ(console::getc(file), '\n');
    console::ungetc('\n', file);
    EXPECT_EQ(console::getc(file), '\n');
    console::ungetc('\n', file);
    console::close(file);
    EXPECT_EQ(std::ftell(input.stream()), position) << test_support::escaped(bytes);
  }
}

// A file read to its end after a CR LF has nothing held to give back.
TEST(line_ends_at_close, a_line_end_read_to_the_end_is_not_given_back) {
  input_stream input(source::regular_file, "5\r\n");
  std::array<char, 16> item{};
  EXPECT_EQ(try_read_integer(input.file()).value, 5);
  EXPECT_EQ(console::get_line(input.file(), item), 0);
  console::close(input.file());
  EXPECT_EQ(std::ftell(input.stream()), 3);
}

}  // namespace
