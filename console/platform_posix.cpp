#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/platform.h"

namespace console::platform {

namespace {

// A request reaches the system whole: what a partial write left is written
// next, and a call a signal interrupted before it took anything is made again.
// A call that takes nothing without an error counts as a refusal; retried, it
// could go on for ever.
bool write_whole(int descriptor, const char* bytes, std::size_t length) noexcept {
  while (length != 0) {
    const ssize_t taken = ::write(descriptor, bytes, length);
    if (taken > 0) {
      bytes += taken;
      length -= static_cast<std::size_t>(taken);
    } else if (taken == 0 || errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool is_regular_file(std::FILE* stream) noexcept {
  struct stat status {};
  const int descriptor = fileno(stream);
  return descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

bool write_char(char ch, std::FILE* stream) noexcept { return write_whole(fileno(stream), &ch, 1); }

bool write_block(const char* bytes, std::size_t length, std::FILE* stream) noexcept {
  return write_whole(fileno(stream), bytes, length);
}

}  // namespace console::platform
