#include <sys/stat.h>

#include <cstdio>

#include "console/platform.h"

// The Microsoft C run time under MinGW-w64. Its streams stay in their default
// text mode: reading delivers CR LF as LF, writing turns each LF into CR LF.

namespace console::platform {

bool is_regular_file(std::FILE* stream) noexcept {
  struct _stat status {};
  const int descriptor = _fileno(stream);
  return descriptor >= 0 && _fstat(descriptor, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
}

bool write_char(char ch, std::FILE* stream) noexcept {
  return std::fputc(static_cast<unsigned char>(ch), stream) != EOF;
}

bool write_block(const char* bytes, std::size_t length, std::FILE* stream) noexcept {
  return std::fwrite(bytes, 1, length, stream) == length;
}

}  // namespace console::platform
