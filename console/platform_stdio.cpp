#include <cstdio>

#include "console/platform.h"

// The C stream calls that are the same on every platform. Each takes the
// stream's lock, which is never contended in this single-threaded program
// (msvcrt.dll has no _nolock forms of them; read_char, in platform.h, uses the
// header's _fgetc_nolock macro there).

namespace console::platform {

bool read_failed(std::FILE* stream) noexcept { return std::ferror(stream) != 0; }

int unread_char(int ch, std::FILE* stream) noexcept { return std::ungetc(ch, stream); }

void step_back(std::FILE* stream) noexcept { static_cast<void>(std::fseek(stream, -1, SEEK_CUR)); }

// setvbuf refuses only an unknown mode or a stream already in use; start-up
// calls this first thing on each standard stream, so its result says nothing.
void make_unbuffered(std::FILE* stream) noexcept {
  static_cast<void>(std::setvbuf(stream, nullptr, _IONBF, 0));
}

}  // namespace console::platform
