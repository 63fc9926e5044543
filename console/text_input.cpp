#include "console/text_input.h"

#include <cassert>
#include <cstdio>

#include "console/io_errors.h"
#include "console/platform.h"

namespace console {

namespace {

constexpr int line_feed = '\n';
constexpr int form_feed = '\f';
constexpr int carriage_return = '\r';

int read_stream(text_file& file) {
  const int ch = platform::read_char(file.stream);
  if (ch == EOF && platform::read_failed(file.stream)) {
    throw DEVICE_ERROR(errors::location_tag::here());
  }
  return ch;
}

void unread_stream(int ch, text_file& file) {
  if (platform::unread_char(ch, file.stream) == EOF) {
    throw DEVICE_ERROR(errors::location_tag::here());
  }
}

}  // namespace

// CR LF becomes LF. Telling a lone CR needs the character after it; that one
// goes back into the C stream's single push-back slot, and should the reader
// then take back the CR itself, the CR waits in the layer (holds_cr) instead
// of needing a second slot the C library does not promise. getc (inline)
// handles every other character itself.

int detail::getc_held_cr(text_file& file) noexcept {
  file.line_ends.holds_cr = false;
  return carriage_return;
}

int detail::getc_cr_or_end(text_file& file, int ch) {
  if (ch == EOF && platform::read_failed(file.stream)) {
    throw DEVICE_ERROR(errors::location_tag::here());
  }
  if constexpr (platform::c_library_translates_line_ends) {
    return ch;
  } else {
    line_end_state& state = file.line_ends;
    state.look_ahead_in_stream = false;
    if (ch != carriage_return) {
      return ch;
    }
    const int next = read_stream(file);
    if (next == line_feed) {
      return line_feed;
    }
    if (next != EOF) {
      unread_stream(next, file);
      state.look_ahead_in_stream = true;
    }
    return carriage_return;
  }
}

void detail::ungetc_cr_with_look_ahead(int ch, text_file& file) noexcept {
  assert(!file.line_ends.holds_cr);
  assert(ch == carriage_return);
  static_cast<void>(ch);
  file.line_ends.holds_cr = true;
}

void detail::raise_unread_refused() { throw DEVICE_ERROR(errors::location_tag::here()); }

namespace {

// Counts a line terminator, or a page terminator on a regular file; false for
// any other character.
bool pass_terminator(text_file& file, int ch) noexcept {
  if (ch == line_feed) {
    ++file.line;
    file.col = 1;
    return true;
  }
  if (ch == form_feed && file.is_regular_file) {
    ++file.page;
    file.line = 1;
    return true;
  }
  return false;
}

}  // namespace

int get(text_file& file) {
  check_readable(file);
  for (;;) {
    const int ch = getc(file);
    if (ch == EOF) {
      throw END_ERROR(errors::location_tag::here());
    }
    if (!pass_terminator(file, ch)) {
      ++file.col;
      return ch;
    }
  }
}

int skip_blanks(text_file& file) {
  check_readable(file);
  for (int ch = getc(file);; ch = detail::getc_in_run(file)) {
    if (ch == ' ' || ch == '\t') {
      ++file.col;
    } else if (ch == EOF) {
      throw END_ERROR(errors::location_tag::here());
    } else if (!pass_terminator(file, ch)) {
      return ch;
    }
  }
}

std::int32_t get_line(text_file& file, std::span<char> item) {
  check_readable(file);
  assert(item.size() <= INT32_MAX);
  if (item.empty()) {
    return 0;
  }
  int ch = getc(file);
  if (ch == EOF) {
    throw END_ERROR(errors::location_tag::here());
  }
  std::size_t last = 0;
  while (ch != line_feed) {
    item[last] = static_cast<char>(ch);
    ++last;
    if (last == item.size()) {
      file.col += static_cast<std::uint32_t>(last);
      return static_cast<std::int32_t>(last);
    }
    // A lone CR leaves the character after it in the stream's push-back,
    // which only getc itself accounts for.
    ch = ch == carriage_return ? getc(file) : detail::getc_in_run(file);
    if (ch == EOF) {
      break;
    }
  }
  file.col = 1;
  ++file.line;
  // Only a regular file can be read past the line end without waiting for
  // the user: there, a page end right after the line is taken with it.
  if (file.is_regular_file) {
    const int next = getc(file);
    if (next == form_feed) {
      file.line = 1;
      ++file.page;
    } else {
      ungetc(next, file);
    }
  }
  return static_cast<std::int32_t>(last);
}

std::int32_t get_line(std::span<char> item) { return get_line(*current_input, item); }

}  // namespace console
