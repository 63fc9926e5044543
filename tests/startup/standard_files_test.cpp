#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "console/text_file.h"

// A program of its own: start-up changes what every later test would see
// (the list of open files, and standard output and standard error made
// unbuffered), so it runs here and nowhere else.

namespace {

using console::file_mode;
using console::text_file;

// Start-up leaves the three standard records as shutdown and every operation
// expect them: open on the C library's streams, counters at 1, no line or
// page bound, marked as system files, and listed error first, input last.
TEST(set_up_standard_files, records_counters_and_list_order) {
  console::set_up_standard_files();

  struct expected_record {
    text_file* file;
    std::FILE* stream;
    file_mode mode;
  };
  const std::array<expected_record, 3> expected{{{&console::standard_error, stderr, file_mode::OUT_FILE},
                                                 {&console::standard_output, stdout, file_mode::OUT_FILE},
                                                 {&console::standard_input, stdin, file_mode::IN_FILE}}};
  const text_file* listed = console::first_open_file();
  for (const expected_record& record : expected) {
    text_file& file = *record.file;
    EXPECT_EQ(listed, &file);
    EXPECT_EQ(file.stream, record.stream);
    EXPECT_EQ(file.mode, record.mode);
    EXPECT_TRUE(file.is_system_file);
    EXPECT_EQ(file.page, 1U);
    EXPECT_EQ(file.line, 1U);
    EXPECT_EQ(file.col, 1U);
    EXPECT_EQ(file.line_length, 0U);
    EXPECT_EQ(file.page_length, 0U);
    EXPECT_FALSE(file.reader.holds_a_character());
    listed = console::next_open_file(file);
  }
  EXPECT_EQ(console::current_input, &console::standard_input);
  EXPECT_EQ(console::current_output, &console::standard_output);
  EXPECT_EQ(console::current_error, &console::standard_error);
}

}  // namespace
