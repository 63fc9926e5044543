#include "console/text_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/io_errors.h"
#include "console/text_input.h"
#include "console/text_output.h"
#include "tests/support/error_check.h"
#include "tests/support/input_stream.h"
#include "tests/support/recording_stream.h"

namespace {

using console::file_mode;
using console::text_file;
using test_support::input_stream;
using test_support::raised;
using test_support::recording_output;
using test_support::refusal;
using test_support::source;

// ---------------------------------------------------------------- close

TEST(text_file_close, an_input_file_is_listed_while_open_and_unlisted_by_close) {
  console::text_file* const before = console::first_open_file();
  {
    input_stream input(source::pipe, "ab\n");
    EXPECT_EQ(console::first_open_file(), &input.file());
    EXPECT_EQ(console::next_open_file(input.file()), before);
    console::close(input.file());
    EXPECT_EQ(console::first_open_file(), before);
    EXPECT_EQ(input.file().stream, nullptr);
    EXPECT_THROW(static_cast<void>(console::get(input.file())), console::STATUS_ERROR);
  }
  EXPECT_EQ(console::first_open_file(), before);
}

// Shutdown closes files until none is listed; a listed record that is not
// open must leave the list all the same, or shutdown would never end.
TEST(text_file_close, unlists_a_listed_file_that_is_not_open) {
  console::text_file* const before = console::first_open_file();
  input_stream input(source::pipe, "");
  input.file().stream = nullptr;
  EXPECT_TRUE(raised<console::STATUS_ERROR>([&] { console::close(input.file()); }));
  EXPECT_EQ(console::first_open_file(), before);
}

// An output file's last line is ended before the file leaves the list. A
// line end the stream refuses raises DEVICE_ERROR, and the file leaves the
// list all the same.
struct close_case {
  const char* name;
  const char* written;  // before the close
  bool line_ended;      // written with put_line rather than put
  bool refused;         // the stream refuses the close's line end
  std::vector<std::string> requests;
  friend void PrintTo(const close_case& c, std::ostream* out) { *out << c.name; }
};

class text_file_close_output : public testing::TestWithParam<close_case> {};

TEST_P(text_file_close_output, ends_an_unfinished_line_and_unlists_the_file) {
  const close_case& c = GetParam();
  text_file* const before = console::first_open_file();
  recording_output out;
  if (c.line_ended) {
    console::put_line(out.file(), c.written);
  } else {
    console::put(out.file(), c.written);
  }
  if (c.refused) {
    out.recorder().refuse(1, refusal::nothing_taken);
    EXPECT_TRUE(raised<console::DEVICE_ERROR>([&] { console::close(out.file()); }));
  } else {
    console::close(out.file());
  }
  EXPECT_EQ(out.recorder().requests(), c.requests);
  EXPECT_EQ(console::first_open_file(), before);
  EXPECT_EQ(out.file().stream, nullptr);
}

INSTANTIATE_TEST_SUITE_P(cases, text_file_close_output,
                         testing::Values(close_case{"nothing_written", "", false, false, {}},
                                         close_case{"finished_line", "ab", true, false, {"ab\n"}},
                                         close_case{"unfinished_line", "ab", false, false, {"ab", "\n"}},
                                         close_case{"refused_line_end", "ab", false, true, {"ab", "\n"}}),
                         [](const testing::TestParamInfo<close_case>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
