/*
 * Gives tests a console input file over given bytes and ways to see what a read left behind. An
 * input_stream owns both the C stream and the console file opened on it. Draining for unread_parts
 * runs from the descriptor up to the reader, the reverse of reading order, since asking a higher
 * layer first could pull bytes out of a lower one.
 */
#include "tests/support/input_stream.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <ostream>
#include <system_error>
#include <utility>

#include "console/text_input.h"
#include "tests/support/current_file.h"
#include "tests/support/text.h"

namespace test_support {

input_stream::input_stream(source kind, std::string_view bytes, buffering mode)
    : input_stream(stream_holding(kind, bytes, mode)) {}

// stream_ is declared before file_, so it already owns the stream when file_ is given the raw
// pointer.
input_stream::input_stream(owned_stream stream)
    : stream_(std::move(stream)), file_(stream_.get(), console::file_mode::IN_FILE) {}

std::int32_t read_line(console::text_file& file, std::span<char> item) {
  // The destructor restores current_input even when get_line throws.
  const current_file_is redirected(console::current_input, file);
  return console::get_line(item);
}

std::string rest(console::text_file& file) {
  std::string text;
  for (int ch = file.reader.peek(file.stream); ch != EOF; ch = file.reader.peek(file.stream)) {
    text.push_back(static_cast<char>(ch));
    file.reader.take();
  }
  return text;
}

void PrintTo(const unread_parts& parts, std::ostream* out) {
  *out << "held by the reader \"" << escaped(parts.held_by_reader) << "\", pushed back \""
       << escaped(parts.pushed_back) << "\", in the descriptor \"" << escaped(parts.in_descriptor) << '"';
}

unread_parts take_unread_parts(input_stream& input) {
  unread_parts parts;
  std::array<char, 4096> chunk{};
  for (;;) {
    // This bypasses the C stream, so bytes a buffered stream had read ahead would be counted as
    // pushed_back.
    const ssize_t count = ::read(::fileno(input.stream()), chunk.data(), chunk.size());
    if (count < 0) {
      throw std::system_error(errno, std::generic_category(), "reading the descriptor");
    }
    if (count == 0) {
      break;
    }
    parts.in_descriptor.append(chunk.data(), static_cast<std::size_t>(count));
  }
  // The descriptor is empty now, so the C stream can only deliver what it
  // holds as pushed back; then the reader gives what it holds.
  for (int ch = std::fgetc(input.stream()); ch != EOF; ch = std::fgetc(input.stream())) {
    parts.pushed_back.push_back(static_cast<char>(ch));
  }
  parts.held_by_reader = rest(input.file());
  return parts;
}

}  // namespace test_support
