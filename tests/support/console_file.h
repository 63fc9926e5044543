#pragma once

// A console file over a stream that its caller owns, for tests, fuzz targets
// and benchmarks.

#include <cstdio>

#include "console/text_file.h"

namespace test_support {

// Opened with console::open_on_stream (counters at 1, is_regular_file from
// the stream) and closed with console::close when it goes, unless a test has
// closed it already; the stream stays open.
class console_file {
 public:
  console_file(std::FILE* stream, console::file_mode mode) noexcept;
  ~console_file();
  console_file(const console_file&) = delete;
  console_file& operator=(const console_file&) = delete;

  [[nodiscard]] console::text_file& file() noexcept { return file_; }

 private:
  console::file_mode mode_;
  console::text_file file_;
};

}  // namespace test_support
