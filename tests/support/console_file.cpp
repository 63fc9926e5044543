#include "tests/support/console_file.h"

#include "errors/error_kinds.h"

namespace test_support {

console_file::console_file(std::FILE* stream, console::file_mode mode) noexcept
    : stream_(stream), mode_(mode) {
  console::open_on_stream(file_, stream, mode, false);
}

console_file::~console_file() {
  // A test may have closed the file or cleared its stream; either way it must
  // leave the list of open files before this record goes away. A line end
  // that close adds and the stream refuses changes nothing here.
  file_.stream = stream_;
  file_.mode = mode_;
  try {
    console::close(file_);
  } catch (const errors::error&) {
  }
}

}  // namespace test_support
