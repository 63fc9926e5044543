#include <sys/stat.h>

#include <cstdio>

#include "console/platform.h"

namespace console::platform {

bool is_regular_file(std::FILE* stream) noexcept {
  struct stat status {};
  const int descriptor = fileno(stream);
  return descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

bool read_failed(std::FILE* stream) noexcept { return std::ferror(stream) != 0; }

int unread_char(int ch, std::FILE* stream) noexcept { return std::ungetc(ch, stream); }

void step_back(std::FILE* stream) noexcept { static_cast<void>(std::fseek(stream, -1, SEEK_CUR)); }

int write_char(int ch, std::FILE* stream) noexcept { return std::fputc(ch, stream); }

std::size_t write_block(const char* bytes, std::size_t length, std::FILE* stream) noexcept {
  return std::fwrite(bytes, 1, length, stream);
}

// setvbuf refuses only an unknown mode or a stream already in use; start-up
// calls this first thing on each standard stream, so its result says nothing.
void make_unbuffered(std::FILE* stream) noexcept {
  static_cast<void>(std::setvbuf(stream, nullptr, _IONBF, 0));
}

}  // namespace console::platform
