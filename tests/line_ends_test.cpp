// The console layer's CR LF look-ahead at its edges: the end of input behind
// a lone CR, and what stays unread of a file at the end of a run.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/integer_input.h"
#include "console/io_errors.h"
#include "console/text_file.h"
#include "console/text_input.h"
#include "tests/support/error_check.h"
#include "tests/support/input_stream.h"
#include "tests/support/integer_read.h"

namespace {

using test_support::input_stream;
using test_support::integer_outcome;
using test_support::raised;
using test_support::source;
using test_support::try_read_integer;

// Input that arrives the way a terminal delivers it: each read of the stream
// takes one chunk, and an empty chunk is a read that returns 0, the end of
// input a user types. Typing may go on after that, so a reader that asks the
// device again after the end of input gets more.
class typed_input {
 public:
  explicit typed_input(std::vector<std::string> chunks) : state_(std::make_unique<state>()) {
    state_->chunks = std::move(chunks);
    cookie_io_functions_t functions{};
    functions.read = &typed_input::read;
    stream_ = ::fopencookie(state_.get(), "r", functions);
    if (stream_ == nullptr) {
      throw std::system_error(errno, std::generic_category(), "fopencookie");
    }
    console::open_on_stream(file_, stream_, console::file_mode::IN_FILE, false);
  }
  ~typed_input() {
    file_.stream = stream_;
    console::close(file_);
    static_cast<void>(std::fclose(stream_));
  }
  typed_input(const typed_input&) = delete;
  typed_input& operator=(const typed_input&) = delete;

  [[nodiscard]] console::text_file& file() noexcept { return file_; }
  // How often the C library asked for more input.
  [[nodiscard]] std::size_t reads() const noexcept { return state_->reads; }

 private:
  struct state {
    std::vector<std::string> chunks;
    std::size_t reads = 0;
  };

  static ssize_t read(void* cookie, char* buffer, std::size_t size) {
    auto& input = *static_cast<state*>(cookie);
    const std::size_t index = input.reads++;
    if (index >= input.chunks.size()) {
      return 0;
    }
    const std::string& chunk = input.chunks[index];
    const std::size_t count = std::min(size, chunk.size());
    std::memcpy(buffer, chunk.data(), count);
    return static_cast<ssize_t>(count);
  }

  std::unique_ptr<state> state_;
  std::FILE* stream_ = nullptr;
  console::text_file file_;
};

// The dialogue's reads after "12", CR and the end-of-input key, with more
// typed after it: the count 12, the CR rejected and its line discarded, and
// then the end of input, which must stay the end of input.
TEST(line_ends_end_of_input, once_read_behind_a_lone_cr_it_stays_the_end_of_input) {
  typed_input input({"12\r", "", "34\n"});
  console::text_file& file = input.file();
  EXPECT_EQ(try_read_integer(file).value, 12);
  EXPECT_EQ(try_read_integer(file).outcome, integer_outcome::data_error);
  std::array<char, 16> item{};
  EXPECT_EQ(console::get_line(file, item), 1);
  EXPECT_EQ(item[0], '\r');
  EXPECT_TRUE(raised<console::END_ERROR>([&] { static_cast<void>(console::try_get_int(file)); }));
  EXPECT_EQ(console::getc(file), EOF);
  EXPECT_EQ(input.reads(), 2U) << "the device was asked again after the end of input";
}

TEST(line_ends_end_of_input, a_lone_cr_taken_back_twice_before_it_reads_again_in_order) {
  typed_input input({"\r", "", "x"});
  console::text_file& file = input.file();
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(console::getc(file), '\r');
    console::ungetc('\r', file);
  }
  EXPECT_EQ(console::getc(file), '\r');
  EXPECT_EQ(console::getc(file), EOF);
  EXPECT_EQ(input.reads(), 2U);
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
