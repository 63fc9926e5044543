/*
 * Binds the standard records to the C streams at start-up; closing one ends by clearing its stream
 * pointer, so a second close raises STATUS_ERROR.
 */
#include "console/standard_files.h"

#include "console/text_output.h"

namespace console {

void set_up_standard_files() noexcept {
  current_input = &standard_input;
  current_output = &standard_output;
  current_error = &standard_error;

  open_on_stream(standard_error, stderr, file_mode::OUT_FILE, true);
  open_on_stream(standard_input, stdin, file_mode::IN_FILE, true);
  open_on_stream(standard_output, stdout, file_mode::OUT_FILE, true);

  make_unbuffered(standard_output);
  make_unbuffered(standard_error);
}

void close(text_file& file) {
  check_open(file);
  file.reader.give_back(file.stream, file.is_regular_file);
  try {
    terminate_line(file);
  } catch (...) {
    // Cleared on this path too, or a refused line end would leave the record open.
    file.stream = nullptr;
    throw;
  }
  file.stream = nullptr;
}

}  // namespace console
