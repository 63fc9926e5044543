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

// Character classes as bit masks, so that a class test is one shift and one
// test rather than a chain of comparisons, whose outcome the processor cannot
// predict on a mix of blanks and tabs. A mask holds the characters 0..62 at
// bits 1..63 and the end of input (EOF, -1) at bit 0.
constexpr std::uint64_t bit(int ch) noexcept { return std::uint64_t{1} << static_cast<unsigned>(ch + 1); }

constexpr bool in_mask(std::uint64_t mask, int ch) noexcept {
  const auto index = static_cast<unsigned>(ch + 1);
  return index < 64U && ((mask >> index) & 1U) != 0;
}

constexpr std::uint64_t blank_mask = bit(' ') | bit('\t');

// What ends a run of ordinary characters in a line: its line end, a CR that
// may be the first half of one, or the end of input. All three take the full
// path of getc.
constexpr std::uint64_t run_end_mask =
    bit(EOF) | bit(line_feed) | (platform::c_library_translates_line_ends ? 0 : bit(carriage_return));

constexpr bool is_blank(int ch) noexcept { return in_mask(blank_mask, ch); }
constexpr bool ends_run(int ch) noexcept { return in_mask(run_end_mask, ch); }

static_assert(is_blank(' ') && is_blank('\t') && !is_blank(EOF) && !is_blank('\n') && !is_blank(255));
static_assert(ends_run(EOF) && ends_run(line_feed) && !ends_run(' ') && !ends_run('x') && !ends_run(255));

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

namespace {

// The run of blanks and tabs from the blank `ch` on, each counted in `col`;
// returns the character after the run as getc would. The loop keeps the
// stream and the count in registers and makes one class test per character.
int skip_blank_run(text_file& file, int ch) {
  std::FILE* const stream = file.stream;
  std::uint32_t col = file.col;
  do {
    ++col;
    ch = platform::read_char(stream);
  } while (is_blank(ch));
  file.col = col;
  return detail::run_read(file, ch);
}

}  // namespace

int skip_blanks(text_file& file) {
  check_readable(file);
  int ch = getc(file);
  for (;;) {
    if (is_blank(ch)) {
      ch = skip_blank_run(file, ch);
    }
    if (ch == EOF) {
      throw END_ERROR(errors::location_tag::here());
    }
    if (!pass_terminator(file, ch)) {
      return ch;
    }
    ch = detail::getc_in_run(file);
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
    // One class test per ordinary character.
    ch = platform::read_char(file.stream);
    if (ends_run(ch)) {
      ch = detail::getc_cr_or_end(file, ch);
      if (ch == EOF) {
        break;
      }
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
