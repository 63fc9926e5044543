#include "console/input_reader.h"

#include "console/io_errors.h"

namespace console {

namespace {

[[noreturn]] void raise_read_failed() { throw DEVICE_ERROR(errors::location_tag::here()); }

[[noreturn]] void raise_unread_refused() { throw DEVICE_ERROR(errors::location_tag::here()); }

}  // namespace

void input_reader::raise_end_of_input() { throw END_ERROR(errors::location_tag::here()); }

void input_reader::unread_to_stream(int ch) {
  if (platform::unread_char(ch, file_.stream) == EOF) {
    raise_unread_refused();
  }
}

int input_reader::getc_after_look_ahead() {
  assert(state() != read_state::char_held);  // getc reads that one itself
  switch (state()) {
    case read_state::cr_held:
      state() = read_state::cr_read;
      return carriage_return;
    case read_state::crlf_in_stream: {
      const int ch = platform::read_char(file_.stream);
      assert(ch == line_feed);
      state() = read_state::crlf_read;
      return ch;
    }
    case read_state::none:
    case read_state::char_held:
    case read_state::cr_read:
    case read_state::crlf_read:
      break;
  }
  state() = read_state::none;
  return getc();
}

int input_reader::getc_cr_or_end(int ch) {
  if (ch == EOF && platform::read_failed(file_.stream)) {
    raise_read_failed();
  }
  if constexpr (!translates_here) {
    return ch;
  } else {
    state() = read_state::none;
    if (ch != carriage_return) {
      return ch;
    }
    const int follower = platform::read_char(file_.stream);
    if (follower == line_feed) {
      state() = read_state::crlf_read;
      return line_feed;
    }
    if (follower == EOF) {
      if (platform::read_failed(file_.stream)) {
        raise_read_failed();
      }
    } else {
      unread_to_stream(follower);
    }
    state() = read_state::cr_read;
    return carriage_return;
  }
}

void input_reader::ungetc_after_look_ahead(int ch) {
  // Nothing is taken back twice without a read between, so `ch` is the
  // character whose read left the state.
  assert(state() == read_state::cr_read || state() == read_state::crlf_read);
  if (state() == read_state::cr_read) {
    assert(ch == carriage_return);
    state() = read_state::cr_held;
    return;
  }
  assert(ch == line_feed);
  unread_to_stream(ch);
  state() = read_state::crlf_in_stream;
}

int input_reader::get() {
  for (;;) {
    const int ch = getc();
    if (ch == EOF) {
      raise_end_of_input();
    }
    if (ch == line_feed) {
      count_line_end(file_.line, file_.col);
    } else if (is_page_end(ch)) {
      count_page_end();
    } else {
      ++file_.col;
      return ch;
    }
  }
}

template <class Keep>
std::size_t input_reader::pass_line(std::size_t limit, Keep keep) {
  assert(limit != 0);
  const int first = getc();
  if (first == EOF) {
    raise_end_of_input();
  }
  std::size_t left = limit;
  static_cast<void>(read_run<input_classes::ordinary>(first, [&left, &keep](int ch) {
    keep(ch);
    --left;
    return left != 0;
  }));
  const std::size_t passed = limit - left;
  if (left == 0) {
    // The limit is reached: the rest of the line, LF included, stays unread.
    file_.col += static_cast<std::uint32_t>(passed);
    return passed;
  }
  count_line_end(file_.line, file_.col);
  // Only a regular file can be read past the line end without waiting for
  // the user: there, a page end right after the line is taken with it.
  if (file_.is_regular_file) {
    const int next = getc();
    if (is_page_end(next)) {
      count_page_end();
    } else {
      ungetc(next);
    }
  }
  return passed;
}

std::size_t input_reader::read_line(std::span<char> item) {
  char* stored = item.data();
  return pass_line(item.size(), [&stored](int ch) {
    *stored = static_cast<char>(ch);
    ++stored;
  });
}

std::size_t input_reader::skip_line(std::size_t limit) {
  return pass_line(limit, [](int) {});
}

void input_reader::give_back_held_byte() noexcept {
  if constexpr (translates_here) {
    // Should the stream refuse, the next reader of the file starts after the
    // byte; the run itself has nothing more to read, so the state stays.
    if (holds_passed_byte() && file_.is_regular_file) {
      platform::step_back(file_.stream);
    }
  }
}

}  // namespace console
