#include <sys/stat.h>

#include <cstdio>

#include "console/platform.h"

namespace console::platform {

bool is_regular_file(std::FILE* stream) noexcept {
  struct _stat status {};
  const int descriptor = _fileno(stream);
  return descriptor >= 0 && _fstat(descriptor, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

int read_char(std::FILE* stream) noexcept { return _fgetc_nolock(stream); }

bool read_failed(std::FILE* stream) noexcept { return std::ferror(stream) != 0; }

int unread_char(int ch, std::FILE* stream) noexcept { return std::ungetc(ch, stream); }

int write_char(int ch, std::FILE* stream) noexcept { return _fputc_nolock(ch, stream); }

std::size_t write_block(const char* bytes, std::size_t length, std::FILE* stream) noexcept {
  return _fwrite_nolock(bytes, 1, length, stream);
}

void make_unbuffered(std::FILE* stream) noexcept { std::setvbuf(stream, nullptr, _IONBF, 0); }

}  // namespace console::platform
