#include <sys/stat.h>

#include <cstdio>

#include "console/platform.h"

namespace console::platform {

bool is_regular_file(std::FILE* stream) noexcept {
  struct stat status {};
  const int descriptor = fileno(stream);
  return descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace console::platform
