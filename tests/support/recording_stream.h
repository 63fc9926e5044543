#pragma once

// A C stream for tests of the output layer: it keeps every write request its
// descriptor receives, so a test sees not only which bytes came out but in how
// many requests, and it can answer a chosen request the way a full disk, a
// signal or a slow device would.
//
// The layer writes with write(2) on the stream's descriptor. Every program
// that links test_support is linked with write wrapped (--wrap=write), so the
// calls on a recorder's descriptor reach the recorder; all other calls go to
// the system.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "console/text_file.h"
#include "tests/support/console_file.h"

namespace test_support {

enum class refusal {
  nothing_taken,  // the request takes no byte and reports no error
  failed,         // the request fails, as on a full disk (ENOSPC)
  short_count,    // the request takes its first half, rounded up
  interrupted,    // a signal interrupts the request before it takes anything (EINTR)
};

class recording_stream {
 public:
  // The stream keeps the C library's default buffering until someone makes
  // it unbuffered; its descriptor is the null device's.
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

  // write(2) on this stream's descriptor: a count of bytes taken, or -1 with
  // errno set.
  ssize_t receive(const char* bytes, std::size_t size) noexcept;

 private:
  std::FILE* stream_ = nullptr;
  std::vector<std::string> requests_;
  std::string accepted_;
  // Each with the 1-based number in requests_ of the request it answers.
  std::vector<std::pair<std::size_t, refusal>> refusals_;
};

// A console output file on a recording stream, made unbuffered as set-up does
// for standard output, and entered in the list of open files while it lives.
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
