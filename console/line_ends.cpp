#include "console/line_ends.h"

#include "console/io_errors.h"

namespace console::line_ends {

namespace {

[[noreturn]] void raise_read_failed() { throw DEVICE_ERROR(errors::location_tag::here()); }

}  // namespace

void raise_unread_refused() { throw DEVICE_ERROR(errors::location_tag::here()); }

int getc_after_look_ahead(text_file& file) {
  assert(state_of(file) != line_end_state::char_held);  // getc reads that one itself
  switch (state_of(file)) {
    case line_end_state::cr_held:
      state_of(file) = line_end_state::cr_read;
      return carriage_return;
    case line_end_state::crlf_in_stream: {
      const int ch = platform::read_char(file.stream);
      assert(ch == line_feed);
      state_of(file) = line_end_state::crlf_read;
      return ch;
    }
    case line_end_state::none:
    case line_end_state::char_held:
    case line_end_state::cr_read:
    case line_end_state::crlf_read:
      break;
  }
  state_of(file) = line_end_state::none;
  return getc(file);
}

int getc_cr_or_end(text_file& file, int ch) {
  if (ch == EOF && platform::read_failed(file.stream)) {
    raise_read_failed();
  }
  if constexpr (!translates_here) {
    return ch;
  } else {
    state_of(file) = line_end_state::none;
    if (ch != carriage_return) {
      return ch;
    }
    const int follower = platform::read_char(file.stream);
    if (follower == line_feed) {
      state_of(file) = line_end_state::crlf_read;
      return line_feed;
    }
    if (follower == EOF) {
      if (platform::read_failed(file.stream)) {
        raise_read_failed();
      }
    } else if (platform::unread_char(follower, file.stream) == EOF) {
      raise_unread_refused();
    }
    state_of(file) = line_end_state::cr_read;
    return carriage_return;
  }
}

void ungetc_after_look_ahead(int ch, text_file& file) {
  // Nothing is taken back twice without a read between, so `ch` is the
  // character whose read left the state.
  assert(state_of(file) == line_end_state::cr_read || state_of(file) == line_end_state::crlf_read);
  if (state_of(file) == line_end_state::cr_read) {
    assert(ch == carriage_return);
    state_of(file) = line_end_state::cr_held;
    return;
  }
  assert(ch == line_feed);
  if (platform::unread_char(ch, file.stream) == EOF) {
    raise_unread_refused();
  }
  state_of(file) = line_end_state::crlf_in_stream;
}

void give_back_held_byte(text_file& file) noexcept {
  if constexpr (translates_here) {
    // Should the stream refuse, the next reader of the file starts after the
    // byte; the run itself has nothing more to read, so the state stays.
    if (holds_passed_byte(state_of(file)) && file.is_regular_file) {
      platform::step_back(file.stream);
    }
  }
}

}  // namespace console::line_ends
