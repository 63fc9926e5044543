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

// Counts a line terminator, or a page terminator on a regular file; false for
// any other character.
bool pass_terminator(text_file& file, int ch) noexcept {
  if (ch == line_ends::line_feed) {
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
    std::uint32_t col = file.col;
    std::uint32_t line = file.line;
    const int ch = line_ends::read_run(file, line_ends::getc(file),
                                       line_ends::char_class::blank | line_ends::char_class::line_end,
                                       [&col, &line](int next) {
                                         if (next == line_ends::line_feed) {
                                           ++line;
                                           col = 1;
                                         } else {
                                           ++col;
                                         }
                                         return true;
                                       });
    file.col = col;
    file.line = line;
    if (ch == EOF) {
      throw END_ERROR(errors::location_tag::here());
    }
    if (ch != form_feed || !file.is_regular_file) {
      return ch;
    }
    ++file.page;
    file.line = 1;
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
  file.col = 1;
  ++file.line;
  // Only a regular file can be read past the line end without waiting for
  // the user: there, a page end right after the line is taken with it.
  if (file.is_regular_file) {
    const int next = line_ends::getc(file);
    if (next == form_feed) {
      file.line = 1;
      ++file.page;
    } else {
      line_ends::ungetc(next, file);
    }
  }
  return static_cast<std::int32_t>(last);
}

std::int32_t get_line(std::span<char> item) { return get_line(*current_input, item); }

}  // namespace console
