#include "console/text_input.h"

#include <cassert>
#include <cstdio>

#include "console/io_errors.h"
#include "console/line_ends.h"
#include "console/platform.h"
#include "console/terminators.h"

namespace console {

int getc(text_file& file) { return line_ends::getc(file); }

void ungetc(int ch, text_file& file) { line_ends::ungetc(ch, file); }

namespace terminators {

void raise_end_of_input() { throw END_ERROR(errors::location_tag::here()); }

}  // namespace terminators

int get(text_file& file) {
  check_readable(file);
  for (;;) {
    const int ch = line_ends::getc(file);
    if (ch == EOF) {
      terminators::raise_end_of_input();
    }
    if (!terminators::pass_terminator(file, ch)) {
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
  const int first = line_ends::getc(file);
  if (first == EOF) {
    terminators::raise_end_of_input();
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
  terminators::count_line_end(file);
  // Only a regular file can be read past the line end without waiting for
  // the user: there, a page end right after the line is taken with it.
  if (file.is_regular_file) {
    const int next = line_ends::getc(file);
    if (terminators::is_page_end(file, next)) {
      terminators::count_page_end(file);
    } else {
      line_ends::ungetc(next, file);
    }
  }
  return static_cast<std::int32_t>(last);
}

std::int32_t get_line(std::span<char> item) { return get_line(*current_input, item); }

}  // namespace console
