/*
 * Passes character and line reads to an input_reader made afresh for each call, so what must last
 * between calls is kept in the text_file.
 */
#include "console/text_input.h"

#include <cassert>
#include <cstdint>

#include "console/input_reader.h"

namespace console {

int getc(text_file& file) { return input_reader(file).getc(); }

void ungetc(int ch, text_file& file) { input_reader(file).ungetc(ch); }

int get(text_file& file) {
  check_readable(file);
  return input_reader(file).get();
}

std::int32_t get_line(text_file& file, std::span<char> item) {
  check_readable(file);
  // The count stored cannot exceed this size, so the cast below loses nothing.
  assert(item.size() <= INT32_MAX);
  if (item.empty()) {
    return 0;
  }
  return static_cast<std::int32_t>(input_reader(file).read_line(item));
}

std::int32_t get_line(std::span<char> item) { return get_line(*current_input, item); }

std::size_t skip_line(text_file& file, std::size_t limit) {
  check_readable(file);
  // Comes after the check, so even a limit of 0 raises STATUS_ERROR on a closed file.
  if (limit == 0) {
    return 0;
  }
  return input_reader(file).skip_line(limit);
}

std::size_t skip_line(std::size_t limit) { return skip_line(*current_input, limit); }

}  // namespace console
