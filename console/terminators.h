#pragma once

// Line and page terminators: the one place where the console layer counts
// them, and the pass over blanks and terminators before a number. Internal to
// console/. Inline, so that the integer reader's pass costs no call of its
// own.

#include <cstdint>
#include <cstdio>

#include "console/line_ends.h"
#include "console/text_file.h"

namespace console::terminators {

inline constexpr int form_feed = '\f';

// What the reads here raise at the end of input: END_ERROR, tagged with its
// raising statement in a source file.
[[noreturn]] void raise_end_of_input();

// A line end: the next character is the first of a new line. `counters` is
// the file, or a copy of its line and col that a loop keeps in registers.
template <class Counters>
void count_line_end(Counters& counters) noexcept {
  ++counters.line;
  counters.col = 1;
}

// FF ends a page only on a regular file; elsewhere it is an ordinary character.
[[nodiscard]] inline bool is_page_end(const text_file& file, int ch) noexcept {
  return ch == form_feed && file.is_regular_file;
}

// A page end: the next line is the first of a new page; `col` stays.
inline void count_page_end(text_file& file) noexcept {
  ++file.page;
  file.line = 1;
}

// Counts a line terminator, or a page terminator on a regular file; false for
// any other character.
[[nodiscard]] inline bool pass_terminator(text_file& file, int ch) noexcept {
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

// Passes over blanks, tabs and line (and page) terminators, counting them as
// get does, and returns the first other character, read but neither counted
// nor taken back: the caller takes it back (or takes it) itself. `col` grows
// by 1 for each blank or tab. Raises END_ERROR at end of input (what was
// passed over stays consumed and counted), DEVICE_ERROR, STATUS_ERROR,
// MODE_ERROR.
[[nodiscard]] inline int skip_blanks(text_file& file) {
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
      raise_end_of_input();
    }
    if (!is_page_end(file, ch)) {
      return ch;
    }
    count_page_end(file);
  }
}

}  // namespace console::terminators
