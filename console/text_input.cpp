#include "console/text_input.h"

#include <cassert>
#include <cstdio>

#include "console/io_errors.h"
#include "console/line_ends.h"
#include "console/platform.h"

namespace console {

int getc(text_file& file) { return line_ends::getc(file); }

void ungetc(int ch, text_file& file) { line_ends::ungetc(ch, file); }

namespace {

constexpr int form_feed = '\f';

// The terminators are counted here alone. A line end: the next character is
// the first of a new line. `counters` is the file, or a copy of its line and
// col that a loop keeps in registers.
template <class Counters>
void count_line_end(Counters& counters) noexcept {
  ++counters.line;
  counters.col = 1;
}

// FF ends a page only on a regular file; elsewhere it is an ordinary character.
bool is_page_end(const text_file& file, int ch) noexcept { return ch == form_feed && file.is_regular_file; }

// A page end: the next line is the first of a new page; `col` stays.
void count_page_end(text_file& file) noexcept {
  ++file.page;
  file.line = 1;
}

// Counts a line terminator, or a page terminator on a regular file; false for
// any other character.
bool pass_terminator(text_file& file, int ch) noexcept {
  if (ch == line_ends::line_feed) {
    count_line_end(file);
    return true;
  }
  if (is_page_end(file, ch)) {
    count_page_end(file);
    return true;
  }
  return false;
}

}  // namespace

int get(text_file& file) {
  check_readable(file);
  for (;;) {
    const int ch = line_ends::getc(file);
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
  for (;;) {
    struct {
      std::uint32_t line;
      std::uint32_t col;
    } counters{file.line, file.col};
    const int ch = line_ends::read_run(file, line_ends::getc(file),
                                       line_ends::char_class::blank | line_ends::char_class::line_end,
                                       [&counters](int next) {
                                         if (next == line_ends::line_feed) {
                                           count_line_end(counters);
                                         } else {
                                           ++counters.col;
                                         }
                                         return true;
                                       });
    file.line = counters.line;
    file.col = counters.col;
    if (ch == EOF) {
      throw END_ERROR(errors::location_tag::here());
    }
    if (!is_page_end(file, ch)) {
      return ch;
    }
    count_page_end(file);
  }
}

std::int32_t get_line(text_file& file, std::span<char> item) {
  check_readable(file);
  assert(item.size() <= INT32_MAX);
  if (item.empty()) {
    return 0;
  }
  const int first = line_ends::getc(file);
  if (first == EOF) {
    throw END_ERROR(errors::location_tag::here());
  }
  // The buffer's end is copied, not read through `item`: a character stored
  // could otherwise be taken to change it, and it would be reloaded for every
  // character. Counting by the pointer itself leaves one induction variable
  // in the loop, which is a byte's copy of a long line.
  char* stored = item.data();
  static_cast<void>(line_ends::read_run(file, first, line_ends::char_class::ordinary,
                                        [&stored, end = item.data() + item.size()](int ch) {
                                          *stored = static_cast<char>(ch);
                                          ++stored;
                                          return stored != end;
                                        }));
  const auto last = static_cast<std::size_t>(stored - item.data());
  if (last == item.size()) {
    // The buffer is full: the rest of the line, LF included, stays unread.
    file.col += static_cast<std::uint32_t>(last);
    return static_cast<std::int32_t>(last);
  }
  count_line_end(file);
  // Only a regular file can be read past the line end without waiting for
  // the user: there, a page end right after the line is taken with it.
  if (file.is_regular_file) {
    const int next = line_ends::getc(file);
    if (is_page_end(file, next)) {
      count_page_end(file);
    } else {
      line_ends::ungetc(next, file);
    }
  }
  return static_cast<std::int32_t>(last);
}

std::int32_t get_line(std::span<char> item) { return get_line(*current_input, item); }

}  // namespace console
