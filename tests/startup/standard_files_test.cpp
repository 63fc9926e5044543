#include "console/standard_files.h"

#include <gtest/gtest.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "console/integer_input.h"
#include "console/io_errors.h"
#include "console/text_file.h"
#include "console/text_output.h"
#include "lifecycle/runtime.h"
#include "tests/support/byte_stream.h"

// A program of its own: start-up and shutdown change the three standard
// records, and start-up makes standard output and standard error unbuffered,
// for every later test; so they run here and nowhere else.

namespace {

using console::file_mode;
using console::text_file;

// Start-up leaves the three standard records as shutdown and every operation
// expect them: open on the C library's streams, counters at 1, no line or
// page bound, marked as system files, and closed error first, input last.
TEST(set_up_standard_files, records_counters_and_closing_order) {
  console::set_up_standard_files();

  struct expected_record {
    text_file* file;
    std::FILE* stream;
    file_mode mode;
  };
  const std::array<expected_record, 3> expected{{{&console::standard_error, stderr, file_mode::OUT_FILE},
                                                 {&console::standard_output, stdout, file_mode::OUT_FILE},
                                                 {&console::standard_input, stdin, file_mode::IN_FILE}}};
  ASSERT_EQ(console::closing_order.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    const expected_record& record = expected[index];
    text_file& file = *record.file;
    EXPECT_EQ(console::closing_order[index], &file);
    EXPECT_EQ(file.stream, record.stream);
    EXPECT_EQ(file.mode, record.mode);
    EXPECT_TRUE(file.is_system_file);
    EXPECT_EQ(file.page, 1U);
    EXPECT_EQ(file.line, 1U);
    EXPECT_EQ(file.col, 1U);
    EXPECT_EQ(file.line_length, 0U);
    EXPECT_EQ(file.page_length, 0U);
  }
  EXPECT_EQ(console::current_input, &console::standard_input);
  EXPECT_EQ(console::current_output, &console::standard_output);
  EXPECT_EQ(console::current_error, &console::standard_error);
}

// Both output streams write to one log, each write tagged with its stream, so
// that the order of the two streams' writes shows; a stream can be told to
// refuse its next write.
struct shared_log {
  std::vector<std::string> writes;
};

struct logged_stream {
  shared_log* log;
  char tag;
  bool refuse_next = false;
};

std::FILE* stream_into(logged_stream& target) {
  cookie_io_functions_t calls{};
  calls.write = [](void* cookie, const char* bytes, std::size_t size) -> ssize_t {
    auto& stream = *static_cast<logged_stream*>(cookie);
    if (stream.refuse_next) {
      stream.refuse_next = false;
      stream.log->writes.push_back(std::string(1, stream.tag) + " refused");
      return 0;
    }
    stream.log->writes.push_back(std::string(1, stream.tag) + " " + std::string(bytes, size));
    return static_cast<ssize_t>(size);
  };
  return ::fopencookie(&target, "w", calls);
}

// Shutdown closes the three standard files in the closing order: the
// unfinished line of standard error is ended before that of standard output,
// a line end refused on one leaves the others to be closed all the same and
// is raised once all are, and standard input gives its read-ahead back to a
// regular file.
TEST(finalize_runtime, closes_the_standard_files_in_the_closing_order) {
  console::set_up_standard_files();
  shared_log log;
  logged_stream error{&log, 'E'};
  logged_stream output{&log, 'O'};
  std::FILE* const error_stream = stream_into(error);
  std::FILE* const output_stream = stream_into(output);
  ASSERT_NE(error_stream, nullptr);
  ASSERT_NE(output_stream, nullptr);
  const test_support::owned_stream input =
      test_support::stream_holding(test_support::source::regular_file, "5\nREST");
  console::open_on_stream(console::standard_error, error_stream, file_mode::OUT_FILE, true);
  console::open_on_stream(console::standard_output, output_stream, file_mode::OUT_FILE, true);
  console::open_on_stream(console::standard_input, input.get(), file_mode::IN_FILE, true);
  console::make_unbuffered(console::standard_error);
  console::make_unbuffered(console::standard_output);

  EXPECT_EQ(console::try_get(), std::optional<std::int32_t>{5});
  console::put(console::standard_output, "out");
  console::put(console::standard_error, "err");
  error.refuse_next = true;
  EXPECT_THROW(lifecycle::finalize_runtime(), console::DEVICE_ERROR);

  EXPECT_EQ(log.writes, (std::vector<std::string>{"O out", "E err", "E refused", "O \n"}));
  for (const text_file* const file : console::closing_order) {
    EXPECT_EQ(file->stream, nullptr);
  }
  EXPECT_EQ(std::ftell(input.get()), 1);
  std::fclose(output_stream);
  std::fclose(error_stream);
}

}  // namespace
