#pragma once

// The default files that the operations without a file argument use, changed
// for one test and restored however the test ends.

#include "console/text_file.h"

namespace test_support {

// For example: const current_file_is redirected(console::current_input, input.file());
class current_file_is {
 public:
  current_file_is(console::text_file*& current, console::text_file& file) noexcept
      : current_(current), saved_(current) {
    current = &file;
  }
  ~current_file_is() { current_ = saved_; }
  current_file_is(const current_file_is&) = delete;
  current_file_is& operator=(const current_file_is&) = delete;

 private:
  console::text_file*& current_;
  console::text_file* saved_;
};

}  // namespace test_support
