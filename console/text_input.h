#pragma once

// Reading characters and lines from a console text file.
//
// Line terminator: LF. Page terminator: FF, but only on a file that
// is_regular_file; on a console or pipe FF is an ordinary character. Where the
// C library hands over CR LF unchanged, a CR directly followed by LF arrives
// here as one LF; any other CR is an ordinary character. End of input is EOF
// (-1), never a character: a byte 255 reads as 255.

#include <cassert>
#include <cstdint>
#include <cstdio>
#include <span>

#include "console/platform.h"
#include "console/text_file.h"

namespace console {

namespace detail {
// The parts of getc and ungetc that are not the common case of an ordinary
// character: a CR held by the layer, a CR or the end of input just read, a CR
// taken back, a refused take-back.
[[nodiscard]] int getc_held_cr(text_file& file) noexcept;
[[nodiscard]] int getc_cr_or_end(text_file& file, int ch);
void ungetc_cr_with_look_ahead(int ch, text_file& file) noexcept;
[[noreturn]] void raise_unread_refused();
}  // namespace detail

// The next character (0..255), or EOF at end of input. Checks nothing about
// the file and touches no counter. Raises DEVICE_ERROR when the stream reports
// a read error. Inline: every character of the input passes through here.
[[nodiscard]] inline int getc(text_file& file) {
  constexpr bool translates_here = !platform::c_library_translates_line_ends;
  if (translates_here && file.line_ends.holds_cr) {
    return detail::getc_held_cr(file);
  }
  const int ch = platform::read_char(file.stream);
  if (ch == EOF || (translates_here && ch == '\r')) {
    return detail::getc_cr_or_end(file, ch);
  }
  if (translates_here) {
    file.line_ends.look_ahead_in_stream = false;
  }
  return ch;
}

namespace detail {
// getc once the layer is known to hold nothing: the previous getc returned a
// character other than CR and nothing was taken back since. A run of
// characters (blanks, digits, a line) then skips the checks of the CR state.
// run_read finishes such a read made straight from the stream.
[[nodiscard]] inline int run_read(text_file& file, int ch) {
  if (ch == EOF || (!platform::c_library_translates_line_ends && ch == '\r')) {
    return getc_cr_or_end(file, ch);
  }
  return ch;
}
[[nodiscard]] inline int getc_in_run(text_file& file) { return run_read(file, platform::read_char(file.stream)); }
}  // namespace detail

// Takes back the character just read; EOF is taken back as nothing. Checks
// nothing and touches no counter. Raises DEVICE_ERROR when the stream refuses.
inline void ungetc(int ch, text_file& file) {
  if (ch == EOF) {
    return;
  }
  assert(!file.line_ends.holds_cr);
  if (!platform::c_library_translates_line_ends && file.line_ends.look_ahead_in_stream) {
    detail::ungetc_cr_with_look_ahead(ch, file);
    return;
  }
  if (platform::unread_char(ch, file.stream) == EOF) {
    detail::raise_unread_refused();
  }
}

// The next character (0..255) that is not a line (or page) terminator,
// passing over and counting the terminators before it; `col` grows by 1 for
// the character returned. Raises END_ERROR at end of input (the terminators passed over stay
// consumed and counted), DEVICE_ERROR, STATUS_ERROR, MODE_ERROR.
[[nodiscard]] int get(text_file& file);

// Passes over blanks, tabs and line (and page) terminators, counting them as
// get does, and returns the first other character, read but neither counted
// nor taken back: the caller takes it back (or takes it) itself. `col` grows
// by 1 for each blank or tab. The integer reader's skip, without a call and a
// check of the file per character. Raises END_ERROR at end of input (what was
// passed over stays consumed and counted), DEVICE_ERROR, STATUS_ERROR,
// MODE_ERROR.
[[nodiscard]] int skip_blanks(text_file& file);

// Reads the rest of the current line into `item` and consumes its LF, which is
// not stored. Returns the number of characters stored, which is also the
// 1-based position of the last one. When `item` fills up, the rest of the
// line, LF included, stays unread and `col` grows by the length of `item`.
// End of input after at least one character ends the line as an LF would; at
// end of input before any character it raises END_ERROR and changes nothing.
// On a regular file one character after the LF is read: an FF there is
// consumed as a page end, anything else is taken back. An empty `item` reads
// nothing. Also raises DEVICE_ERROR, STATUS_ERROR, MODE_ERROR; characters
// stored before a DEVICE_ERROR stay in `item`.
[[nodiscard]] std::int32_t get_line(text_file& file, std::span<char> item);
[[nodiscard]] std::int32_t get_line(std::span<char> item);

}  // namespace console
