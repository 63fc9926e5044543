#include "console/text_input.h"

#include <cassert>
#include <cstdint>
#include <cstdio>

#include "console/io_errors.h"

namespace console {

namespace {

[[noreturn]] void raise_end_of_input() { throw END_ERROR(errors::location_tag::here()); }

// Whether `ch` (a character or EOF) is one of `set`, a set of characters up
// to the space as bits.
constexpr bool is_in(std::uint64_t set, int ch) noexcept {
  const auto code = static_cast<unsigned>(ch);
  return code <= ' ' && ((set >> code) & 1U) != 0;
}

constexpr std::uint64_t bit(char ch) noexcept { return std::uint64_t{1} << static_cast<unsigned char>(ch); }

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
  // Blanks, tabs and line feeds are told by one bit test: on a mix of blanks
  // and tabs, a branch for each would be mispredicted about every other byte.
  constexpr std::uint64_t passed = bit('\n') | (Blanks ? bit(' ') | bit('\t') : 0);
  input_reader& reader = file.reader;
  std::FILE* const stream = file.stream;
  // The line and column are counted in locals, which stay in registers, and
  // written back however the loop ends. It is no faster by the clock, but two
  // instructions fewer a blank (13.1 against 15.1 a byte of mixed blanks)
  // keep the reader within doc/performance.md's budget of 14.5.
  struct counters {
    text_file& file;
    std::uint32_t line;
    std::uint32_t col;
    explicit counters(text_file& counted) noexcept : file(counted), line(counted.line), col(counted.col) {}
    counters(const counters&) = delete;
    counters& operator=(const counters&) = delete;
    ~counters() {
      file.line = line;
      file.col = col;
    }
  } counted{file};
  for (int ch = reader.getc_in_line(stream);; ch = input_reader::read_on(stream)) {
    while (is_in(passed, ch)) {
      if (ch == '\n') {
        ++counted.line;
        counted.col = 1;
      } else {
        ++counted.col;
      }
      ch = input_reader::read_on(stream);
    }
    if (ch == '\r' && reader.settle_cr(stream) == '\n') {
      ++counted.line;
      counted.col = 1;
    } else if (ch == EOF) {
      raise_end_of_input();
    } else if (is_page_end(file, ch)) {
      ++file.page;
      counted.line = 1;
    } else {
      return ch;
    }
  }
}

// The rest of the current line, at most `limit` characters of it, each handed
// to `keep` (a callable of int), then its line end, as get_line says; returns
// how many characters were handed on. `limit` is not 0.
template <class Keep>
std::size_t pass_line(text_file& file, std::size_t limit, Keep keep) {
  input_reader& reader = file.reader;
  std::FILE* const stream = file.stream;
  int ch = reader.getc(stream);
  if (ch == EOF) {
    raise_end_of_input();
  }
  std::size_t left = limit;
  // Whether `ch` was handed on with room left for another.
  const auto handed_on = [&](int handed) {
    keep(handed);
    --left;
    return left != 0;
  };
  // The limit is reached: the rest of the line, LF included, stays unread.
  const auto filled = [&file, limit] {
    file.col += static_cast<std::uint32_t>(limit);
    return limit;
  };
  for (;;) {
    // Most of a line lies above CR, and one comparison passes it (a 20 MiB
    // line, then a session: 11 against 16 ms).
    while (ch > '\r') {
      if (!handed_on(ch)) {
        return filled();
      }
      ch = input_reader::read_on(stream);
    }
    if (ch == '\r') {
      ch = reader.settle_cr(stream);
    }
    if (ch == '\n' || ch == EOF) {
      break;
    }
    if (!handed_on(ch)) {
      return filled();
    }
    ch = input_reader::read_on(stream);
  }
  count_line_end(file);
  // Only a regular file can be read past the line end without waiting for
  // the user: there, a page end right after the line is taken with it.
  if (file.is_regular_file) {
    const int next = input_reader::read_on(stream);
    if (next == '\f') {
      count_page_end(file);
    } else {
      reader.unread(next);
    }
  }
  return limit - left;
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
  char* stored = item.data();
  return static_cast<std::int32_t>(pass_line(file, item.size(), [&stored](int ch) {
    *stored = static_cast<char>(ch);
    ++stored;
  }));
}

std::int32_t get_line(std::span<char> item) { return get_line(*current_input, item); }

std::size_t skip_line(std::size_t limit) {
  text_file& file = *current_input;
  check_readable(file);
  if (limit == 0) {
    return 0;
  }
  return pass_line(file, limit, [](int) {});
}

}  // namespace console
