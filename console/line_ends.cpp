#include "console/line_ends.h"

#include "console/io_errors.h"

namespace console::line_ends {

int getc_held_cr(text_file& file) noexcept {
  file.line_ends.holds_cr = false;
  return carriage_return;
}

int getc_cr_or_end(text_file& file, int ch) {
  if (ch == EOF && platform::read_failed(file.stream)) {
    throw DEVICE_ERROR(errors::location_tag::here());
  }
  if constexpr (!translates_here) {
    return ch;
  } else {
    file.line_ends.look_ahead_in_stream = false;
    if (ch != carriage_return) {
      return ch;
    }
    const int next = platform::read_char(file.stream);
    if (next == line_feed) {
      return line_feed;
    }
    if (next == EOF) {
      if (platform::read_failed(file.stream)) {
        throw DEVICE_ERROR(errors::location_tag::here());
      }
      return carriage_return;
    }
    if (platform::unread_char(next, file.stream) == EOF) {
      raise_unread_refused();
    }
    file.line_ends.look_ahead_in_stream = true;
    return carriage_return;
  }
}

void raise_unread_refused() { throw DEVICE_ERROR(errors::location_tag::here()); }

}  // namespace console::line_ends
