#pragma once

// A C stream for tests of the output layer: it keeps every write request it
// receives, so a test sees not only which bytes came out but in how many
// requests, and it can refuse a chosen request the way a full disk or a
// closed pipe would. It is a stream of the C library's own making
// (fopencookie), which hands each request of an unbuffered stream to the
// recorder as one call.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/text_file.h"
#include "tests/support/console_file.h"

namespace test_support {

// How a refused request is answered, errno set as the system would set it.
// (An answer of -1 the C library counts wrongly for such a stream, so a
// failure is one of these.)
enum class refusal {
  nothing_taken,  // the request takes no byte (EIO)
  short_count,    // the request takes its first half, rounded down (EIO)
  interrupted,    // a signal cuts the request short after that half (EINTR)
};

class recording_stream {
 public:
  // The stream keeps the C library's default buffering until someone makes
  // it unbuffered.
  recording_stream();
  ~recording_stream();
  recording_stream(const recording_stream&) = delete;
  recording_stream& operator=(const recording_stream&) = delete;

  [[nodiscard]] std::FILE* stream() const noexcept { return stream_; }

  // Every request received, refused ones included, in order.
  [[nodiscard]] const std::vector<std::string>& requests() const noexcept { return requests_; }

  // The bytes the stream took, all requests together.
  [[nodiscard]] const std::string& accepted() const noexcept { return accepted_; }

  // Answers the request that arrives `nth` (1 = the next one) as `how`, once.
  // Several requests can be answered so.
  void refuse(std::size_t nth, refusal how);
  void accept_all() noexcept { refusals_.clear(); }

  // One request: the count of bytes taken.
  ssize_t receive(const char* bytes, std::size_t size);

 private:
  std::FILE* stream_ = nullptr;
  std::vector<std::string> requests_;
  std::string accepted_;
  // Each with the 1-based number in requests_ of the request it answers.
  std::vector<std::pair<std::size_t, refusal>> refusals_;
};

// A console output file on a recording stream, made unbuffered as set-up does
// for standard output, and closed when it goes.
class recording_output {
 public:
  explicit recording_output(console::file_mode mode = console::file_mode::OUT_FILE);
  ~recording_output();
  recording_output(const recording_output&) = delete;
  recording_output& operator=(const recording_output&) = delete;

  [[nodiscard]] console::text_file& file() noexcept { return file_.file(); }
  [[nodiscard]] recording_stream& recorder() noexcept { return recorder_; }

 private:
  recording_stream recorder_;
  console_file file_;  // closed before its stream
};

}  // namespace test_support
