#pragma once

// Console input files over streams made from bytes, for tests of the reading
// side.

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>

#include "console/text_file.h"
#include "tests/support/byte_stream.h"
#include "tests/support/console_file.h"

namespace test_support {

// An IN_FILE text_file opened with console::open_on_stream over a stream that
// holds `bytes`, or over a stream made elsewhere (stream_in_chunks), which it
// takes over, and closed again when it goes. Throws std::system_error when
// the system refuses the stream.
class input_stream {
 public:
  input_stream(source kind, std::string_view bytes, buffering mode = buffering::c_library_default);
  explicit input_stream(owned_stream stream);

  [[nodiscard]] console::text_file& file() noexcept { return file_.file(); }
  [[nodiscard]] std::FILE* stream() const noexcept { return stream_.get(); }

 private:
  owned_stream stream_;
  console_file file_;  // closed before its stream
};

// console::get_line with console::current_input set to `file` for the read.
[[nodiscard]] std::int32_t read_line(console::text_file& file, std::span<char> item);

// Every byte still unread, as the file holds it (a CR LF as two bytes),
// taken through the file's reader, so that what the reader holds comes first.
[[nodiscard]] std::string rest(console::text_file& file);

// Where the unread rest of an unbuffered pipe or regular file waits. Reading
// them empties the file. In reading order: held_by_reader, then pushed_back,
// then in_descriptor.
struct unread_parts {
  std::string held_by_reader;  // read from the stream and not taken: at most two bytes
  std::string pushed_back;     // in the C stream's push-back, which the layer never uses
  std::string in_descriptor;   // not yet taken from the descriptor

  friend bool operator==(const unread_parts&, const unread_parts&) = default;
};
void PrintTo(const unread_parts& parts, std::ostream* out);
[[nodiscard]] unread_parts take_unread_parts(input_stream& input);

}  // namespace test_support
