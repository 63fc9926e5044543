#pragma once

// A C stream for tests of the output layer: it keeps every write request it
// receives, so a test sees not only which bytes came out but in how many
// requests, and it can refuse a chosen request the way a full disk or a
// closed pipe would.
//
// Made unbuffered (console::make_unbuffered), glibc hands each fwrite and each
// putc of an unbuffered stream to the cookie as exactly one request, whatever
// its size; the output tests check that before they rely on it.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "console/text_file.h"
#include "tests/support/console_file.h"

namespace test_support {

enum class refusal {
  nothing_taken,  // the request takes no byte
  short_count,    // the request takes half of its bytes (none of a single byte)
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

  // Refuses the request that arrives `nth` (1 = the next one), once.
  void refuse(std::size_t nth, refusal how) noexcept;
  void accept_all() noexcept { refused_request_ = 0; }

 private:
  // glibc's contract for a cookie writer is a count of 0..size: a negative
  // result is taken as a huge count, so fwrite would report success.
  static ssize_t on_write(void* cookie, const char* bytes, std::size_t size) noexcept;

  std::FILE* stream_ = nullptr;
  std::vector<std::string> requests_;
  std::string accepted_;
  std::size_t refused_request_ = 0;  // 1-based number in requests_, 0 for none
  refusal refusal_ = refusal::nothing_taken;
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
