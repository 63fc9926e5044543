#include <sys/stat.h>

#include <cstdio>

#include "console/platform.h"

// The Microsoft C run time under MinGW-w64. Its streams stay in their default
// text mode: reading delivers CR LF as LF, writing turns each LF into CR LF.
// msvcrt.dll has no _nolock forms of these calls (read_char, in platform.h,
// uses the header's _fgetc_nolock macro); the lock they take is never
// contended in this single-threaded program.

namespace console::platform {

bool is_regular_file(std::FILE* stream) noexcept {
  struct _stat status {};
  const int descriptor = _fileno(stream);
  return descriptor >= 0 && _fstat(descriptor, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

bool read_failed(std::FILE* stream) noexcept { return std::ferror(stream) != 0; }

int unread_char(int ch, std::FILE* stream) noexcept { return std::ungetc(ch, stream); }

void step_back(std::FILE* stream) noexcept { static_cast<void>(std::fseek(stream, -1, SEEK_CUR)); }

int write_char(int ch, std::FILE* stream) noexcept { return std::fputc(ch, stream); }

std::size_t write_block(const char* bytes, std::size_t length, std::FILE* stream) noexcept {
  return std::fwrite(bytes, 1, length, stream);
}

void make_unbuffered(std::FILE* stream) noexcept { std::setvbuf(stream, nullptr, _IONBF, 0); }

}  // namespace console::platform
