#include "tests/support/byte_stream.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace test_support {

namespace {

[[noreturn]] void refused(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

// Closes a descriptor unless it has been handed on.
class descriptor {
 public:
  explicit descriptor(int value) noexcept : value_(value) {}
  ~descriptor() {
    if (value_ >= 0) {
      ::close(value_);
    }
  }
  descriptor(const descriptor&) = delete;
  descriptor& operator=(const descriptor&) = delete;

  [[nodiscard]] int get() const noexcept { return value_; }
  // The descriptor now belongs to someone else.
  void hand_on() noexcept { value_ = -1; }

 private:
  int value_;
};

void write_all(int to, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(to, bytes.data(), bytes.size());
    if (written < 0) {
      refused("writing the bytes of a test stream");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::FILE* stream_on(descriptor& from) {
  std::FILE* stream = ::fdopen(from.get(), "r");
  if (stream == nullptr) {
    refused("fdopen");
  }
  from.hand_on();
  return stream;
}

// Nobody reads while the bytes are written, so the pipe must hold them all:
// a larger input gets a larger pipe, and one beyond the system's limit fails
// (the write end is non-blocking) instead of hanging.
std::FILE* pipe_holding(std::string_view bytes) {
  constexpr std::size_t usual_capacity = 65536;
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
    refused("pipe2");
  }
  descriptor reading(ends[0]);
  const descriptor writing(ends[1]);
  if (bytes.size() > usual_capacity &&
      ::fcntl(writing.get(), F_SETPIPE_SZ, static_cast<int>(bytes.size())) < 0) {
    refused("growing a pipe");
  }
  if (::fcntl(writing.get(), F_SETFL, O_NONBLOCK) != 0) {
    refused("fcntl");
  }
  write_all(writing.get(), bytes);
  return stream_on(reading);
}

// In memory, so that a fuzz target's thousands of runs a second leave the
// disk alone; to fstat it is a regular file like any other.
std::FILE* regular_file_holding(std::string_view bytes) {
  descriptor file(::memfd_create("test_input", MFD_CLOEXEC));
  if (file.get() < 0) {
    refused("memfd_create");
  }
  write_all(file.get(), bytes);
  if (::lseek(file.get(), 0, SEEK_SET) != 0) {
    refused("lseek");
  }
  return stream_on(file);
}

struct failing_cookie {
  std::string bytes;
  std::size_t next = 0;
};

ssize_t read_then_fail(void* cookie, char* buffer, std::size_t size) {
  auto& state = *static_cast<failing_cookie*>(cookie);
  if (state.next == state.bytes.size()) {
    errno = EIO;
    return -1;
  }
  const std::size_t count = std::min(size, state.bytes.size() - state.next);
  std::memcpy(buffer, state.bytes.data() + state.next, count);
  state.next += count;
  return static_cast<ssize_t>(count);
}

int free_cookie(void* cookie) {
  delete static_cast<failing_cookie*>(cookie);
  return 0;
}

std::FILE* failing_stream_holding(std::string_view bytes) {
  auto cookie = std::make_unique<failing_cookie>(failing_cookie{std::string(bytes)});
  cookie_io_functions_t functions{};
  functions.read = read_then_fail;
  functions.close = free_cookie;
  std::FILE* stream = ::fopencookie(cookie.get(), "r", functions);
  if (stream == nullptr) {
    refused("fopencookie");
  }
  // The stream owns the cookie from here on and frees it when it closes.
  static_cast<void>(cookie.release());
  return stream;
}

}  // namespace

std::string_view name(source kind) noexcept {
  switch (kind) {
    case source::pipe:
      return "pipe";
    case source::regular_file:
      return "regular_file";
    case source::failing_read:
      return "failing_read";
  }
  return "?";
}

owned_stream stream_holding(source kind, std::string_view bytes, buffering mode) {
  owned_stream stream;
  switch (kind) {
    case source::pipe:
      stream.reset(pipe_holding(bytes));
      break;
    case source::regular_file:
      stream.reset(regular_file_holding(bytes));
      break;
    case source::failing_read:
      stream.reset(failing_stream_holding(bytes));
      break;
  }
  // Before any I/O on the stream, as setvbuf requires.
  if (mode == buffering::unbuffered && std::setvbuf(stream.get(), nullptr, _IONBF, 0) != 0) {
    refused("setvbuf");
  }
  return stream;
}

}  // namespace test_support
