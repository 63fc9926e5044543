#include "tests/support/console_file.h"

#include "console/standard_files.h"
#include "errors/error_kinds.h"

namespace test_support {

console_file::console_file(std::FILE* stream, console::file_mode mode) noexcept : mode_(mode) {
  console::open_on_stream(file_, stream, mode, false);
}

console_file::~console_file() {
  if (file_.stream == nullptr) {
    return;
  }
  // A test may have changed the mode to see it refused. The close ends an
  // unfinished output line and gives an input file's read-ahead back; a line
  // end the stream refuses changes nothing here.
  file_.mode = mode_;
  try {
    console::close(file_);
  } catch (const errors::error&) {
  }
}

}  // namespace test_support
