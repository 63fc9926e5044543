#pragma once

// Reading characters and lines from a console text file.
//
// Line terminator: LF. Page terminator: FF, but only on a file that
// is_regular_file; on a console or pipe FF is an ordinary character. Where the
// C library hands over CR LF unchanged, a CR directly followed by LF arrives
// here as one LF; any other CR is an ordinary character. End of input is EOF
// (-1), never a character: a byte 255 reads as 255.

#include <cstddef>
#include <cstdint>
#include <span>

#include "console/text_file.h"

namespace console {

// The next character (0..255), or EOF at end of input. Checks nothing about
// the file and touches no counter. Raises DEVICE_ERROR when the stream reports
// a read error.
[[nodiscard]] int getc(text_file& file);

// Takes back the character just read; EOF is taken back as nothing. Checks
// nothing and touches no counter.
void ungetc(int ch, text_file& file);

// The next character (0..255) that is not a line (or page) terminator,
// passing over and counting the terminators before it; `col` grows by 1 for
// the character returned. Raises END_ERROR at end of input (the terminators
// passed over stay consumed and counted), DEVICE_ERROR, STATUS_ERROR,
// MODE_ERROR.
[[nodiscard]] int get(text_file& file);

// As get, but passes over blanks and tabs too, each counted in `col`, and
// leaves the character it returns uncounted. Checks nothing about the file.
// What it passed over stays consumed and counted when it raises.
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
// stored before a DEVICE_ERROR stay in `item`. The form without a file reads
// current_input.
[[nodiscard]] std::int32_t get_line(text_file& file, std::span<char> item);
[[nodiscard]] std::int32_t get_line(std::span<char> item);

// Throws away from current_input what get_line would read into a buffer of
// `limit` characters, storing nothing, and returns how many characters that
// was: a rejected answer's line is discarded so. A `limit` of 0 reads
// nothing.
[[nodiscard]] std::size_t skip_line(std::size_t limit);

}  // namespace console
