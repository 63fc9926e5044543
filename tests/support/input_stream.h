#pragma once

// Console input files over real streams, for tests of the reading side.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/text_file.h"

namespace test_support {

enum class source : std::uint8_t {
  pipe,          // a pipe whose write end holds the bytes and is closed
  regular_file,  // a temporary disk file holding the bytes
  failing_read,  // delivers the bytes, then every read fails with EIO
};

enum class buffering : std::uint8_t {
  c_library_default,
  // Every read takes one byte from the descriptor, so what the C stream has
  // taken can be told from what is still in the descriptor.
  unbuffered,
};

[[nodiscard]] std::string_view name(source kind) noexcept;

// An IN_FILE text_file opened with console::open_on_stream over a stream that
// holds `bytes`. It stays in the list of open files for its lifetime and is
// closed and unlinked again when it goes.
class input_stream {
 public:
  input_stream(source kind, std::string_view bytes, buffering mode = buffering::c_library_default);
  ~input_stream();
  input_stream(const input_stream&) = delete;
  input_stream& operator=(const input_stream&) = delete;

  [[nodiscard]] console::text_file& file() noexcept { return file_; }
  [[nodiscard]] std::FILE* stream() const noexcept { return stream_; }

 private:
  struct failing_cookie {
    std::string bytes;
    std::size_t next = 0;
  };

  failing_cookie cookie_;
  std::FILE* stream_ = nullptr;
  console::text_file file_;
};

// Everything still unread, through console::getc, so that what the layer or
// the C stream holds as pushed back comes first.
[[nodiscard]] std::string rest(console::text_file& file);

// Where the unread rest of an unbuffered pipe or regular file waits. Reading
// them empties the file. In reading order: held, then pushed_back, then
// in_descriptor.
struct unread_parts {
  std::string held_by_layer;  // a CR the layer took back itself
  std::string pushed_back;    // in the C stream's push-back
  std::string in_descriptor;  // not yet taken from the descriptor
};
[[nodiscard]] unread_parts take_unread_parts(input_stream& input);

}  // namespace test_support
