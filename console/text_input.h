#pragma once

// Reading the rest of a line from current_input. A line ends at an LF (or
// CR LF, input_reader.h); a page end is an FF, but only on a regular file.

#include <cstdint>
#include <span>

namespace console {

// Reads the rest of the current line of current_input into `item` and
// consumes its line end, which is not stored. Returns the number of
// characters stored, which is also the 1-based position of the last one.
// When `item` fills up, the rest of the line, its line end included, stays
// unread and `col` grows by the length of `item`. End of input after at
// least one character ends the line as a line end would; at end of input
// before any character it raises END_ERROR and changes nothing. On a regular
// file the character after the line end is looked at: an FF there is
// consumed as a page end. An empty `item` reads nothing. Also raises
// DEVICE_ERROR, STATUS_ERROR, MODE_ERROR; characters stored before a
// DEVICE_ERROR stay in `item`.
[[nodiscard]] std::int32_t get_line(std::span<char> item);

}  // namespace console
