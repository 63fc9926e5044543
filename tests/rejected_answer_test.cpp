#include "driver/rejected_answer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "console/io_errors.h"
#include "console/text_file.h"
#include "tests/support/current_file.h"
#include "tests/support/error_check.h"
#include "tests/support/fixed.h"
#include "tests/support/input_stream.h"
#include "tests/support/recording_stream.h"
#include "tests/support/text.h"

namespace {

using test_support::input_stream;
using test_support::recording_output;
using test_support::source;
using test_support::fixed::discard_limit;

// The dialogue's input and output for one test.
class dialogue_files {
 public:
  explicit dialogue_files(std::string_view answers)
      : input_(source::pipe, answers),
        reading_(console::current_input, input_.file()),
        writing_(console::current_output, output_.file()) {}

  [[nodiscard]] std::string rest() { return test_support::rest(input_.file()); }
  [[nodiscard]] const std::string& written() { return output_.recorder().accepted(); }

 private:
  input_stream input_;
  recording_output output_;
  test_support::current_file_is reading_;
  test_support::current_file_is writing_;
};

// The rest of a bad line is thrown away up to the discard limit, its
// line end with it when it fits; what is left of a longer line is what the
// next read sees. Each case reads the rest of a line of `length` characters.
struct discard_case {
  std::size_t length;            // characters before the LF
  std::size_t unread_from_line;  // characters of the line, LF included, that stay unread
  friend void PrintTo(const discard_case& c, std::ostream* out) { *out << c.length << " characters"; }
};

class handle_rejected_answer_discard : public testing::TestWithParam<discard_case> {};

TEST_P(handle_rejected_answer_discard, discards_at_most_the_limit_then_writes_the_message) {
  const discard_case& c = GetParam();
  const std::string line = test_support::letters(c.length) + "\n";
  dialogue_files files(line + "7\n");
  driver::handle_rejected_answer();
  EXPECT_EQ(files.written(), std::string(test_support::fixed::data_error) + "\n");
  EXPECT_EQ(files.rest(), line.substr(line.size() - c.unread_from_line) + "7\n");
}

INSTANTIATE_TEST_SUITE_P(around_the_limit, handle_rejected_answer_discard,
                         testing::Values(discard_case{0, 0}, discard_case{discard_limit - 1, 0},
                                         discard_case{discard_limit, 1}, discard_case{discard_limit + 1, 2}),
                         [](const testing::TestParamInfo<discard_case>& test) {
                           return std::to_string(test.param.length);
                         });

TEST(handle_rejected_answer, at_the_end_of_input_raises_end_error_and_writes_nothing) {
  dialogue_files files("");
  EXPECT_TRUE(test_support::raised<console::END_ERROR>([] { driver::handle_rejected_answer(); }));
  EXPECT_EQ(files.written(), "");
}

}  // namespace
