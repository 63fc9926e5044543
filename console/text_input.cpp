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
  // Stored through the pointer: the span's checked index would cost a test
  // a character, and bench/run's long line its lead over the floor.
  char* const data = item.data();
  const std::size_t size = item.size();
  // The characters of the line up to its end or a CR, as many as fit.
  const auto store = [data, size, &last](int ch) {
    if (ch == '\n' || ch == '\r') {
      return input_reader::offer::refused;
    }
    data[last] = static_cast<char>(ch);
    ++last;
    return last == size ? input_reader::offer::taken_last : input_reader::offer::taken;
  };
  while (last != size) {
    reader.take_while(stream, store);
    if (last == size) {
      break;
    }
    if (reader.take_line_end(stream) || reader.peek(stream) == EOF) {
      ++file.line;
      file.col = 1;
      // Only a regular file can be read past the line end without waiting
      // for the user: there, a page end right after the line is taken with
      // it.
      if (file.is_regular_file && reader.peek(stream) == '\f') {
        reader.take();
        ++file.page;
        file.line = 1;
      }
      return static_cast<std::int32_t>(last);
    }
    assert(reader.peek(stream) == '\r');  // one that no LF follows: an ordinary character
    data[last] = '\r';
    ++last;
    reader.take();
  }
  // Full: the rest of the line stays unread, and no line end is counted.
  file.col += static_cast<std::uint32_t>(last);
  return static_cast<std::int32_t>(last);
}

}  // namespace console
