// The input reader at its edges: what ends a literal, what the reader holds
// after a CR, the end of input behind a lone CR, and what stays unread of a
// file at the end of a run.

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

#include "console/standard_files.h"
#include "console/text_file.h"
#include "tests/support/byte_stream.h"
#include "tests/support/input_stream.h"
#include "tests/support/integer_read.h"
#include "tests/support/text.h"

namespace {

using namespace std::string_view_literals;
using test_support::after_chunks;
using test_support::chunked_stream;
using test_support::input_stream;
using test_support::integer_outcome;
using test_support::read_integer;
using test_support::read_line;
using test_support::rest;
using test_support::source;
using test_support::stream_in_chunks;
using test_support::unread_parts;

// A literal ends at the first character that cannot continue it, and that
// character stays unread: a line end (both bytes of a CR LF), a lone CR, a
// tab, a form feed, the end of input.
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
    EXPECT_EQ(read_integer(input.file()).value, 12) << name(kind);
    EXPECT_EQ(input.file().col, c.col) << name(kind);
    EXPECT_EQ(rest(input.file()), c.unread) << name(kind);
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, literal_end,
    testing::Values(
        literal_end_case{"line_feed", "12\nc", 3, "\nc"}, literal_end_case{"cr_lf", "12\r\nc", 3, "\r\nc"},
        literal_end_case{"lone_cr", "12\rc", 3, "\rc"}, literal_end_case{"tab", "12\tc", 3, "\tc"},
        literal_end_case{"form_feed", "12\fc", 3, "\fc"}, literal_end_case{"end_of_input", "12", 3, ""},
        literal_end_case{"after_blanks", " \t12\x0e\xff\n", 5, "\x0e\xff\n"}),
    [](const testing::TestParamInfo<literal_end_case>& test) { return std::string(test.param.name); });

// The character after a CR that ends a literal is read only when the next
// read looks past the CR: a read that would fail there leaves the answer
// whole, and fails the read after it.
TEST(literal_end, a_cr_that_ends_it_is_not_looked_past) {
  input_stream input(source::failing_read, "5\r");
  EXPECT_EQ(read_integer(input.file()), (test_support::integer_read{integer_outcome::value, 5}));
  EXPECT_EQ(read_integer(input.file()).outcome, integer_outcome::device_error);
}

// What the reader holds after a read, on an unbuffered stream, where every
// read takes one byte from the descriptor: the character that ended the
// read, and the one after a CR that the read looked past to tell a lone CR
// from CR LF; never anything pushed back into the C stream. Only the blanks
// before a literal look past a CR; the literal stops at one unseen.
struct held_case {
  const char* name;
  std::string_view input;
  integer_outcome outcome;
  unread_parts after;
  friend void PrintTo(const held_case& c, std::ostream* out) { *out << c.name; }
};

class reader_holds : public testing::TestWithParam<held_case> {};

TEST_P(reader_holds, at_most_two_bytes_and_pushes_nothing_back) {
  const held_case& c = GetParam();
  for (const source kind : test_support::standard_input_sources) {
    input_stream input(kind, c.input, test_support::buffering::unbuffered);
    EXPECT_EQ(read_integer(input.file()).outcome, c.outcome) << name(kind);
    EXPECT_EQ(take_unread_parts(input), c.after) << name(kind);
  }
}

INSTANTIATE_TEST_SUITE_P(
    cases, reader_holds,
    testing::Values(held_case{"cr_lf_after_a_literal", "42\r\n7", integer_outcome::value, {"\r", "", "\n7"}},
                    held_case{"cr_at_the_end", "42\r", integer_outcome::value, {"\r", "", ""}},
                    held_case{"cr_lf_before_a_literal", "\r\n7\n", integer_outcome::value, {"\n", "", ""}},
                    held_case{"lone_cr_before_text", "\rxy", integer_outcome::data_error, {"\rx", "", "y"}},
                    held_case{
                        "lone_cr_before_cr_lf", "\r\r\n5", integer_outcome::data_error, {"\r\r", "", "\n5"}},
                    held_case{"lone_cr_at_the_end", "\r", integer_outcome::data_error, {"\r", "", ""}}),
    [](const testing::TestParamInfo<held_case>& test) { return std::string(test.param.name); });

// A lone CR looked past is held with what follows it, and a second read
// finds both again in order.
TEST(reader_holds, a_lone_cr_looked_past_twice_reads_again_in_order) {
  input_stream input(source::pipe, "\rxy", test_support::buffering::unbuffered);
  EXPECT_EQ(read_integer(input.file()).outcome, integer_outcome::data_error);
  EXPECT_EQ(read_integer(input.file()).outcome, integer_outcome::data_error);
  EXPECT_EQ(take_unread_parts(input), (unread_parts{"\rx", "", "y"}));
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
  EXPECT_EQ(read_integer(file).value, 12);
  EXPECT_EQ(read_integer(file).outcome, integer_outcome::data_error);
  std::array<char, 16> item{};
  EXPECT_EQ(read_line(file, item), 1);
  EXPECT_EQ(item[0], '\r');
  EXPECT_EQ(read_integer(file).outcome, integer_outcome::end_error);
  EXPECT_EQ(rest(file), "");
  EXPECT_EQ(*typed.reads, 2U) << "the device was asked again after the end of input";
}

// The same when the CR is looked past by two reads before it is taken.
TEST(line_ends_end_of_input, a_lone_cr_looked_past_twice_before_it_is_taken_keeps_it) {
  chunked_stream typed = stream_in_chunks({"\r", "", "x"});
  input_stream input(std::move(typed.stream));
  console::text_file& file = input.file();
  EXPECT_EQ(read_integer(file).outcome, integer_outcome::data_error);
  EXPECT_EQ(read_integer(file).outcome, integer_outcome::data_error);
  std::array<char, 16> item{};
  EXPECT_EQ(read_line(file, item), 1);
  EXPECT_EQ(item[0], '\r');
  EXPECT_EQ(read_integer(file).outcome, integer_outcome::end_error);
  EXPECT_EQ(*typed.reads, 2U);
}

// A read that a signal cuts short is made again, within a literal, within
// a line and at the end of input; the device's count of reads shows that
// the interrupted one was made.
TEST(interrupted_read, is_made_again) {
  {
    chunked_stream typed = stream_in_chunks({"1", "2\n"}, after_chunks::end_of_input, 1);
    input_stream input(std::move(typed.stream));
    EXPECT_EQ(read_integer(input.file()), (test_support::integer_read{integer_outcome::value, 12}));
    EXPECT_EQ(*typed.reads, 3U);
  }
  {
    chunked_stream typed = stream_in_chunks({"ab", "c\n"}, after_chunks::end_of_input, 1);
    input_stream input(std::move(typed.stream));
    std::array<char, 16> item{};
    EXPECT_EQ(read_line(input.file(), item), 3);
    EXPECT_EQ(std::string_view(item.data(), 3), "abc");
    EXPECT_EQ(*typed.reads, 3U);
  }
  {
    chunked_stream typed = stream_in_chunks({"7"}, after_chunks::end_of_input, 1);
    input_stream input(std::move(typed.stream));
    EXPECT_EQ(read_integer(input.file()), (test_support::integer_read{integer_outcome::value, 7}));
    EXPECT_EQ(read_integer(input.file()).outcome, integer_outcome::end_error);
    EXPECT_EQ(*typed.reads, 3U);
  }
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
  EXPECT_EQ(read_integer(input.file()).value, c.value);
  console::close(input.file());
  EXPECT_EQ(std::ftell(input.stream()), c.position);
}

INSTANTIATE_TEST_SUITE_P(cases, line_ends_at_close,
                         testing::Values(unread_rest_case{"lf", "5\nREST", 5, 1},
                                         unread_rest_case{"cr_lf", "5\r\nREST", 5, 1},
                                         unread_rest_case{"lone_cr", "5\rREST", 5, 1},
                                         unread_rest_case{"cr_at_the_end", "5\r", 5, 1},
                                         unread_rest_case{"cr_cr_lf", "5\r\r\nREST", 5, 1},
                                         unread_rest_case{"after_blank_lines", "\r\n\r\n-7\r\n", -7, 6},
                                         unread_rest_case{"nul", "5\0REST"sv, 5, 1}),
                         [](const testing::TestParamInfo<unread_rest_case>& test) {
                           return std::string(test.param.name);
                         });

// What the reader holds goes back to the file whole at the close: a lone CR
// it looked past and the byte after it, the CR alone when the input ends
// after it, and after a CR LF only the byte that follows.
TEST(line_ends_at_close, a_lone_cr_looked_past_gives_back_the_bytes_held) {
  const std::pair<std::string_view, long> cases[] = {{"5 \rREST", 2}, {"5 \r", 2}, {"5 \r\nREST", 4}};
  for (const auto& [bytes, position] : cases) {
    input_stream input(source::regular_file, bytes);
    console::text_file& file = input.file();
    EXPECT_EQ(read_integer(file).value, 5);
    EXPECT_EQ(read_integer(file).outcome, integer_outcome::data_error);
    console::close(file);
    EXPECT_EQ(std::ftell(input.stream()), position) << test_support::escaped(bytes);
  }
}

// A file read to its end after a CR LF has nothing held to give back.
TEST(line_ends_at_close, a_line_end_read_to_the_end_is_not_given_back) {
  input_stream input(source::regular_file, "5\r\n");
  std::array<char, 16> item{};
  EXPECT_EQ(read_integer(input.file()).value, 5);
  EXPECT_EQ(read_line(input.file(), item), 0);
  console::close(input.file());
  EXPECT_EQ(std::ftell(input.stream()), 3);
}

}  // namespace
