#include "console/input_reader.h"

#include <cassert>
#include <cerrno>

#include "console/io_errors.h"

namespace console {

// A read that a signal cut short is taken up again: the fault handler takes a
// fault signal in the place of an ignored one, and the kernel restarts no such
// call on a socket with a receive timeout.
int input_reader::check_not_failed(std::FILE* stream) {
  while (std::ferror(stream) != 0) {
    if (errno != EINTR) {
      throw DEVICE_ERROR(errors::location_tag::here());
    }
    std::clearerr(stream);
    const int ch = std::fgetc(stream);
    if (ch != EOF) {
      return ch;
    }
  }
  return EOF;
}

int input_reader::settle_cr(std::FILE* stream) {
  if constexpr (!translates_here) {
    return '\r';
  }
  const int follower = read_on(stream);
  if (follower == '\n') {
    crlf_ = true;
    return '\n';
  }
  if (follower != EOF && std::ungetc(follower, stream) == EOF) {
    throw DEVICE_ERROR(errors::location_tag::here());
  }
  return '\r';
}

void input_reader::ungetc(int ch) noexcept {
  if (ch == EOF) {
    return;
  }
  // Nothing is taken back twice without a read between.
  assert(held_ == nothing);
  held_ = ch;
}

void input_reader::give_back(std::FILE* stream, bool is_regular_file) noexcept {
  // Where the C library translates, one character may stand for two bytes
  // that its text-mode position cannot be stepped back over exactly: the file
  // is left where the C library leaves it.
  if (!translates_here || !is_regular_file || held_ == nothing) {
    return;
  }
  const long bytes = held_ == '\n' && crlf_ ? 2 : 1;
  static_cast<void>(std::fseek(stream, -bytes, SEEK_CUR));
}

}  // namespace console
