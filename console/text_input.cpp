#include "console/text_input.h"

#include <cassert>
#include <cstddef>

#include "console/io_errors.h"
#include "console/text_file.h"

namespace console {

std::int32_t get_line(std::span<char> item) {
  text_file& file = *current_input;
  check_readable(file);
  assert(item.size() <= INT32_MAX);
  if (item.empty()) {
    return 0;
  }
  input_reader& reader = file.reader;
  std::FILE* const stream = file.stream;
  if (reader.peek(stream) == EOF) {
    throw END_ERROR(errors::location_tag::here());
  }
  std::size_t last = 0;
  while (!reader.take_line_end(stream) && reader.peek(stream) != EOF) {
    item[last] = static_cast<char>(reader.peek(stream));
    reader.take();
    ++last;
    if (last == item.size()) {
      // Full: the rest of the line stays unread, and no line end is counted.
      file.col += static_cast<std::uint32_t>(last);
      return static_cast<std::int32_t>(last);
    }
  }
  ++file.line;
  file.col = 1;
  // Only a regular file can be read past the line end without waiting for
  // the user: there, a page end right after the line is taken with it.
  if (file.is_regular_file && reader.peek(stream) == '\f') {
    reader.take();
    ++file.page;
    file.line = 1;
  }
  return static_cast<std::int32_t>(last);
}

}  // namespace console
