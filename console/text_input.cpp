#include "console/text_input.h"

#include <cassert>
#include <cstdint>

#include "console/io_errors.h"

namespace console {

namespace {

[[noreturn]] void raise_end_of_input() { throw END_ERROR(errors::location_tag::here()); }

// Space or horizontal tab. One test of both, not two branches: on a mix of
// the two, a branch per character is mispredicted about every other byte.
constexpr bool is_blank(int ch) noexcept { return (ch == ' ') | (ch == '\t'); }

// FF ends a page only on a regular file; elsewhere it is an ordinary
// character.
bool is_page_end(const text_file& file, int ch) noexcept { return ch == '\f' && file.is_regular_file; }

void count_line_end(text_file& file) noexcept {
  ++file.line;
  file.col = 1;
}

void count_page_end(text_file& file) noexcept {
  ++file.page;
  file.line = 1;
}

// Passes over line and page terminators, and blanks and tabs too when
// `Blanks`, counting each as it goes; returns the first other character,
// read but not counted.
template <bool Blanks>
int skip_terminators(text_file& file) {
  for (;;) {
    const int ch = file.reader.getc(file.stream);
    if (Blanks && is_blank(ch)) {
      ++file.col;
    } else if (ch == '\n') {
      count_line_end(file);
    } else if (ch == EOF) {
      raise_end_of_input();
    } else if (is_page_end(file, ch)) {
      count_page_end(file);
    } else {
      return ch;
    }
  }
}

}  // namespace

int getc(text_file& file) { return file.reader.getc(file.stream); }

void ungetc(int ch, text_file& file) { file.reader.ungetc(ch); }

int get(text_file& file) {
  check_readable(file);
  const int ch = skip_terminators<false>(file);
  ++file.col;
  return ch;
}

int skip_blanks(text_file& file) { return skip_terminators<true>(file); }

std::int32_t get_line(text_file& file, std::span<char> item) {
  check_readable(file);
  assert(item.size() <= INT32_MAX);
  if (item.empty()) {
    return 0;
  }
  int ch = file.reader.getc(file.stream);
  if (ch == EOF) {
    raise_end_of_input();
  }
  std::size_t last = 0;
  while (ch != '\n' && ch != EOF) {
    item[last] = static_cast<char>(ch);
    ++last;
    if (last == item.size()) {
      // The item is full: the rest of the line, LF included, stays unread.
      file.col += static_cast<std::uint32_t>(last);
      return static_cast<std::int32_t>(last);
    }
    ch = file.reader.getc(file.stream);
  }
  count_line_end(file);
  // Only a regular file can be read past the line end without waiting for
  // the user: there, a page end right after the line is taken with it.
  if (file.is_regular_file) {
    const int next = file.reader.getc_in_line(file.stream);
    if (next == '\f') {
      count_page_end(file);
    } else {
      file.reader.ungetc(next);
    }
  }
  return static_cast<std::int32_t>(last);
}

std::int32_t get_line(std::span<char> item) { return get_line(*current_input, item); }

}  // namespace console
