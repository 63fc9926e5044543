/*
 * Checks what console::close leaves behind: a null stream pointer, a STATUS_ERROR for later use,
 * and an output file whose last line is ended. The output cases write through a recording_output,
 * close it and compare the requests its recorder logged, which shows both the bytes and how they
 * were grouped.
 */
#include "console/text_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "console/io_errors.h"
#include "console/standard_files.h"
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

TEST(text_file_close, marks_an_input_file_closed) {
  input_stream input(source::pipe, "ab\n");
  console::close(input.file());
  EXPECT_EQ(input.file().stream, nullptr);
  std::array<char, 4> item{};
  EXPECT_THROW(static_cast<void>(test_support::read_line(input.file(), item)), console::STATUS_ERROR);
}

TEST(text_file_close, raises_status_error_for_a_file_that_is_not_open) {
  input_stream input(source::pipe, "");
  // Clearing the pointer by hand gives the state of a file that is not open, with no earlier close
  // involved.
  input.file().stream = nullptr;
  EXPECT_TRUE(raised<console::STATUS_ERROR>([&] { console::close(input.file()); }));
  EXPECT_EQ(input.file().stream, nullptr);
}

// An output file's last line is ended before the file is closed. A line end
// the stream refuses raises DEVICE_ERROR, and the file is closed all the
// same.
struct close_case {
  const char* name;
  const char* written;  // before the close
  bool line_ended;      // written with put_line rather than put
  bool refused;         // the stream refuses the close's line end
  // A refused line end is listed too, as the recorder logs a request before it answers.
  std::vector<std::string> requests;
  friend void PrintTo(const close_case& c, std::ostream* out) { *out << c.name; }
};

class text_file_close_output : public testing::TestWithParam<close_case> {};

TEST_P(text_file_close_output, ends_an_unfinished_line_and_closes_the_file) {
  const close_case& c = GetParam();
  recording_output out;
  if (c.line_ended) {
    console::put_line(out.file(), c.written);
  } else {
    console::put(out.file(), c.written);
  }
  if (c.refused) {
    // Planned after the put, so that 1 means the close's line feed; planned before it, the refusal
    // would hit the text "ab" instead.
    out.recorder().refuse(1, refusal::nothing_taken);
    EXPECT_TRUE(raised<console::DEVICE_ERROR>([&] { console::close(out.file()); }));
  } else {
    console::close(out.file());
  }
  EXPECT_EQ(out.recorder().requests(), c.requests);
  // Checked on both branches: the failed close must clear the pointer as well.
  EXPECT_EQ(out.file().stream, nullptr);
}

// An empty put makes no request and leaves no line to end, hence the empty list. put_line sends
// "ab" and its line end as one request, while put followed by close makes two.
INSTANTIATE_TEST_SUITE_P(cases, text_file_close_output,
                         testing::Values(close_case{"nothing_written", "", false, false, {}},
                                         close_case{"finished_line", "ab", true, false, {"ab\n"}},
                                         close_case{"unfinished_line", "ab", false, false, {"ab", "\n"}},
                                         close_case{"refused_line_end", "ab", false, true, {"ab", "\n"}}),
                         [](const testing::TestParamInfo<close_case>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
