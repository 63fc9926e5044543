/*
 * Holds the standard records and the pointers selecting the current ones; the header's inline
 * checks reach their throws here.
 */
#include "console/text_file.h"

#include <sys/stat.h>

#include "console/io_errors.h"

namespace console {

namespace {

// fstat on the stream's descriptor reports a regular disk file.
bool is_regular(std::FILE* stream) noexcept {
  struct stat status {};
  const int descriptor = fileno(stream);
  // A negative descriptor or a failed fstat counts as not regular, so FF is an ordinary character
  // there.
  return descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

text_file standard_input;
text_file standard_output;
text_file standard_error;

text_file* current_input = &standard_input;
text_file* current_output = &standard_output;
text_file* current_error = &standard_error;

void open_on_stream(text_file& file, std::FILE* stream, file_mode mode, bool is_system_file) noexcept {
  // Starts from a fresh record, so counters, bounds and reader keep nothing from earlier use.
  file = text_file{};
  file.stream = stream;
  file.mode = mode;
  file.is_regular_file = is_regular(stream);
  file.is_system_file = is_system_file;
}

void raise_not_open() { throw STATUS_ERROR(errors::location_tag::here()); }

void raise_wrong_mode() { throw MODE_ERROR(errors::location_tag::here()); }

}  // namespace console
