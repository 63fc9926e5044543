#pragma once

// The two kinds of standard input the program meets, built from fuzz bytes:
// a pipe closed behind the bytes, and a regular file holding them. Each is a
// real descriptor under a C stream, as on a real run.

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <span>

namespace fuzz_support {

enum class input_kind { pipe, regular_file };

inline constexpr input_kind input_kinds[] = {input_kind::pipe, input_kind::regular_file};

inline bool write_all(int descriptor, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written <= 0) {
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

// A pipe must hold all the bytes at once, since nobody reads while they are
// written: larger inputs get a larger pipe, up to the system's limit.
inline std::FILE* open_pipe(std::span<const std::uint8_t> bytes) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    return nullptr;
  }
  if (bytes.size() > 65536 && ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(bytes.size())) < 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    return nullptr;
  }
  const bool written = write_all(ends[1], bytes);
  ::close(ends[1]);
  std::FILE* stream = written ? ::fdopen(ends[0], "r") : nullptr;
  if (stream == nullptr) {
    ::close(ends[0]);
  }
  return stream;
}

inline std::FILE* open_regular_file(std::span<const std::uint8_t> bytes) {
  const int descriptor = ::memfd_create("fuzz_input", MFD_CLOEXEC);
  if (descriptor < 0) {
    return nullptr;
  }
  std::FILE* stream = nullptr;
  if (write_all(descriptor, bytes) && ::lseek(descriptor, 0, SEEK_SET) == 0) {
    stream = ::fdopen(descriptor, "r");
  }
  if (stream == nullptr) {
    ::close(descriptor);
  }
  return stream;
}

// Null only when the system refuses (too large a pipe, no descriptors left).
inline std::FILE* open_input(std::span<const std::uint8_t> bytes, input_kind kind) {
  return kind == input_kind::pipe ? open_pipe(bytes) : open_regular_file(bytes);
}

}  // namespace fuzz_support
