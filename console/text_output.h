#pragma once

// Writing text and integers to a console text file.
//
// Every operation writes one character or one block in one write request, so
// with the unbuffered standard streams each request is one write to the
// operating system: a prompt without a line terminator is out before the
// program reads. A write that a signal cuts short is taken up again where it
// stopped; a refused one raises DEVICE_ERROR and leaves `col` as it was. The
// operations that take no file write to current_output.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/text_file.h"

namespace console {

inline constexpr int default_base = 10;
inline constexpr int default_width = 11;  // the widest 32-bit image, -2147483648
inline constexpr int max_field = 255;     // widths run 0..max_field
// put_line writes at most this many characters of its item with the line feed.
inline constexpr std::size_t put_line_block = 512;

// Takes the buffer away from the file's stream, so that each write request
// reaches the operating system before it returns.
void make_unbuffered(text_file& file) noexcept;

// The characters of `item` in one write (nothing for an empty string);
// `col` grows by the length, a line feed inside `item` included.
void put(text_file& file, std::string_view item);
inline void put(std::string_view item) { put(*current_output, item); }

// `item` and one line feed in one write; an item of more than
// put_line_block characters goes as two writes, the leading part and then the
// last put_line_block with the line feed. `line` += 1, `col` := 1.
void put_line(text_file& file, std::string_view item);
inline void put_line(std::string_view item) { put_line(*current_output, item); }

// `spacing` line feeds, one write each. Raises CONSTRAINT_ERROR, writing
// nothing, when spacing < 1.
void new_line(text_file& file, std::int32_t spacing = 1);
inline void new_line(std::int32_t spacing = 1) { new_line(*current_output, spacing); }

// The image of `item`, right-justified in a field of at least `width`
// characters and never truncated, in one write: decimal for base 10,
// otherwise in the form base#digits#. Raises CONSTRAINT_ERROR for a width
// outside 0..max_field or a base outside 2..16.
void put(text_file& file, std::int32_t item, int width = default_width, int base = default_base);
inline void put(std::int32_t item, int width = default_width, int base = default_base) {
  put(*current_output, item, width, base);
}

// Whether `file` is an output file whose last line has no line end yet
// (`col` is not 1).
[[nodiscard]] bool line_unfinished(const text_file& file) noexcept;

// Ends an unfinished line with one line feed, as new_line does; otherwise
// writes nothing. Does nothing on an input file.
void terminate_line(text_file& file);

}  // namespace console
