#include "console/input_reader.h"

#include <cerrno>

#include "console/io_errors.h"

namespace console {

namespace {

#ifdef _WIN32
constexpr bool hands_over_cr_lf = false;
int read_character(std::FILE* stream) { return _fgetc_nolock(stream); }
#else
constexpr bool hands_over_cr_lf = true;
// The program has one thread: the stream's lock is not needed.
int read_character(std::FILE* stream) { return getc_unlocked(stream); }
#endif

}  // namespace

void input_reader::hold_next(std::FILE* stream) {
  assert(count_ < 2);
  int ch = read_character(stream);
  // A fault signal that the parent ignored still has a handler here, and
  // its arrival cuts short a read that the system does not restart (one on
  // a socket with a receive timeout).
  while (ch == EOF && std::ferror(stream) != 0) {
    if (errno != EINTR) {
      throw DEVICE_ERROR(errors::location_tag::here());
    }
    std::clearerr(stream);
    ch = read_character(stream);
  }
  held_[count_] = ch;
  ++count_;
}

bool input_reader::take_line_end(std::FILE* stream) {
  const int ch = peek(stream);
  if (ch == '\n') {
    take();
    return true;
  }
  if (!hands_over_cr_lf || ch != '\r') {
    return false;
  }
  if (count_ == 1) {
    hold_next(stream);
  }
  if (held_[1] != '\n') {
    return false;
  }
  count_ = 0;
  return true;
}

void input_reader::give_back(std::FILE* stream, bool is_regular_file) noexcept {
  // Where the C library translates, one character may stand for two bytes
  // that its text-mode position cannot be stepped back over exactly: the
  // file is left where the C library leaves it.
  if (!hands_over_cr_lf || !is_regular_file) {
    return;
  }
  long bytes = 0;
  for (std::size_t index = 0; index < count_; ++index) {
    bytes += held_[index] == EOF ? 0 : 1;
  }
  if (bytes != 0) {
    static_cast<void>(std::fseek(stream, -bytes, SEEK_CUR));
  }
}

}  // namespace console
