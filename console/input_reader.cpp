#include "console/input_reader.h"

#include <cerrno>

#include "console/io_errors.h"

namespace console {

int input_reader::read_after_end(std::FILE* stream) noexcept {
  // An ignored fault signal still has a handler here, which cuts short a read
  // that the kernel does not restart (on a socket with a receive timeout).
  while (std::ferror(stream) != 0) {
    if (errno != EINTR) {
      return failed;
    }
    std::clearerr(stream);
    const int ch = std::fgetc(stream);
    if (ch != EOF) {
      return ch;
    }
  }
  return EOF;
}

void input_reader::raise_failed() { throw DEVICE_ERROR(errors::location_tag::here()); }

bool input_reader::take_cr_lf(std::FILE* stream) {
  if constexpr (!hands_over_cr_lf) {
    return false;
  }
  if (count_ == 1) {
    held_[1] = read(stream);
    count_ = 2;
  }
  if (held_[1] == failed) {
    raise_failed();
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
    bytes += held_[index] >= 0 ? 1 : 0;
  }
  if (bytes != 0) {
    static_cast<void>(std::fseek(stream, -bytes, SEEK_CUR));
  }
}

}  // namespace console
