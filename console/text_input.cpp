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

// CR LF becomes LF. Telling a lone CR needs the character after it; that one
// goes back into the C stream's single push-back slot, and should the reader
// then take back the CR itself, the CR waits here (holds_cr) instead of
// needing a second slot the C library does not promise.
int read_translating_line_ends(text_file& file) {
  line_end_state& state = file.line_ends;
  if (state.holds_cr) {
    state.holds_cr = false;
    return carriage_return;
  }
  const int ch = read_stream(file);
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

}  // namespace

int getc(text_file& file) {
  if constexpr (platform::c_library_translates_line_ends) {
    return read_stream(file);
  } else {
    return read_translating_line_ends(file);
  }
}

void ungetc(int ch, text_file& file) {
  if (ch == EOF) {
    return;
  }
  if constexpr (!platform::c_library_translates_line_ends) {
    line_end_state& state = file.line_ends;
    assert(!state.holds_cr);
    if (state.look_ahead_in_stream) {
      assert(ch == carriage_return);
      state.holds_cr = true;
      return;
    }
  }
  unread_stream(ch, file);
}

int get(text_file& file) {
  check_readable(file);
  for (;;) {
    const int ch = getc(file);
    if (ch == EOF) {
      throw END_ERROR(errors::location_tag::here());
    }
    if (ch == line_feed) {
      ++file.line;
      file.col = 1;
    } else if (ch == form_feed && file.is_regular_file) {
      ++file.page;
      file.line = 1;
    } else {
      ++file.col;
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
    ch = getc(file);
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
