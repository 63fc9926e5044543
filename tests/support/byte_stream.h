#pragma once

// C streams that deliver given bytes, for the unit tests, the fuzz targets and
// the benchmarks. Each is a real descriptor (or, for a failing read, a stream
// of its own) under a C stream, as the program meets on a real run.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace test_support {

enum class source : std::uint8_t {
  pipe,          // a pipe whose write end holds the bytes and is closed
  regular_file,  // a file in memory holding the bytes, read from its start
  failing_read,  // delivers the bytes, then every read fails with EIO (stream_in_chunks)
};

// The two kinds of standard input a run meets.
inline constexpr source standard_input_sources[] = {source::pipe, source::regular_file};

enum class buffering : std::uint8_t {
  c_library_default,
  // Every read takes one byte from the descriptor, so what the C stream has
  // taken can be told from what is still in the descriptor.
  unbuffered,
};

[[nodiscard]] std::string_view name(source kind) noexcept;

struct stream_closer {
  // A stream that was only read has nothing to lose when its close fails.
  void operator()(std::FILE* stream) const noexcept { static_cast<void>(std::fclose(stream)); }
};
using owned_stream = std::unique_ptr<std::FILE, stream_closer>;

// A stream of `kind` that delivers `bytes`. Throws std::system_error when the
// system refuses (more bytes than a pipe can take, no descriptors left).
[[nodiscard]] owned_stream stream_holding(source kind, std::string_view bytes,
                                          buffering mode = buffering::c_library_default);

// What a stream of chunks does once it has delivered them all.
enum class after_chunks : std::uint8_t {
  end_of_input,  // every further read returns 0
  read_error,    // every further read fails with EIO
};

// A stream over a device that delivers its input in pieces, as a terminal
// delivers typed lines: each read the C library makes takes bytes of one
// chunk only, and as many as the read asks for (the rest of a chunk waits for
// the next read). An empty chunk is a read that returns 0, the end of input a
// user types; reading may go on after it, and gets the chunks that follow.
// The first read for chunk `interrupted_before` (chunks.size() for the read
// after the last) fails once with EINTR, as one that a signal cuts short.
struct chunked_stream {
  owned_stream stream;
  // How often the C library has asked the device for more; still readable
  // once the stream is closed.
  std::shared_ptr<const std::size_t> reads;
};
inline constexpr std::size_t no_interruption = static_cast<std::size_t>(-1);
[[nodiscard]] chunked_stream stream_in_chunks(std::vector<std::string> chunks,
                                              after_chunks then = after_chunks::end_of_input,
                                              std::size_t interrupted_before = no_interruption);

// Calls check(bytes, kind) for each kind of standard input; a kind the system
// refuses a stream of for these bytes (too many for a pipe) is passed over.
template <typename Check>
void on_each_standard_input(std::string_view bytes, Check check) {
  for (const source kind : standard_input_sources) {
    try {
      check(bytes, kind);
    } catch (const std::system_error&) {
    }
  }
}

// Fuzz input as the characters it stands for.
[[nodiscard]] inline std::string_view as_chars(std::span<const std::uint8_t> bytes) noexcept {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace test_support
