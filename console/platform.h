#pragma once

// The few stream operations the console layer needs, in one place per
// platform: C stream calls, and on Linux the system's write. Everything above
// this seam is the same on Linux and Windows.

#include <cstddef>
#include <cstdio>

namespace console::platform {

// Whether the C library itself turns CR LF into LF on input (the Windows C
// run time's text mode does). Where it does not, the layer does it below its
// getc, so a file made on either platform gives the same dialogue.
#ifdef _WIN32
inline constexpr bool c_library_translates_line_ends = true;
#else
inline constexpr bool c_library_translates_line_ends = false;
#endif

// fstat on the stream's descriptor reports a regular disk file.
[[nodiscard]] bool is_regular_file(std::FILE* stream) noexcept;

// read_char is called once per character read, so it takes no lock (the
// program is single-threaded) and is inline here rather than a call into the
// platform file. The other reads run a few times a line: they are the plain C
// calls, whose uncontended lock costs under 1% of a run's instructions.
[[nodiscard]] inline int read_char(std::FILE* stream) noexcept {
#ifdef _WIN32
  return _fgetc_nolock(stream);
#else
  return getc_unlocked(stream);
#endif
}
[[nodiscard]] bool read_failed(std::FILE* stream) noexcept;
[[nodiscard]] int unread_char(int ch, std::FILE* stream) noexcept;
// Moves a readable stream's position back by one character, dropping what it
// holds as pushed back. A stream that cannot seek stays where it is: only the
// next reader of the file would notice, and nothing can be done for it.
void step_back(std::FILE* stream) noexcept;
// One character, or one block, as one write request to the system; whether
// the stream took all of it. On Linux the request goes to the stream's
// descriptor with write(2) itself, as the C library would for an unbuffered
// stream but without its 230 instructions a request; a stream without a
// descriptor refuses every write. On Windows it is the C run time's, whose
// text mode writes each LF as CR LF.
[[nodiscard]] bool write_char(char ch, std::FILE* stream) noexcept;
[[nodiscard]] bool write_block(const char* bytes, std::size_t length, std::FILE* stream) noexcept;
void make_unbuffered(std::FILE* stream) noexcept;

}  // namespace console::platform
