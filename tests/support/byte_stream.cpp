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
#include <utility>
#include <vector>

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

// The device behind a chunked stream. The stream owns it and deletes it
// when it closes.
struct chunk_device {
  std::vector<std::string> chunks;
  after_chunks then = after_chunks::end_of_input;
  std::size_t next_chunk = 0;
  std::size_t taken = 0;  // bytes of chunks[next_chunk] already delivered
  std::size_t interrupted_before = no_interruption;
  std::shared_ptr<std::size_t> reads = std::make_shared<std::size_t>(0);
};

ssize_t read_chunk(void* cookie, char* buffer, std::size_t size) {
  auto& device = *static_cast<chunk_device*>(cookie);
  ++*device.reads;
  if (device.next_chunk == device.interrupted_before && device.taken == 0) {
    device.interrupted_before = no_interruption;
    errno = EINTR;
    return -1;
  }
  if (device.next_chunk == device.chunks.size()) {
    if (device.then == after_chunks::read_error) {
      errno = EIO;
      return -1;
    }
    return 0;
  }
  const std::string& chunk = device.chunks[device.next_chunk];
  const std::size_t count = std::min(size, chunk.size() - device.taken);
  std::memcpy(buffer, chunk.data() + device.taken, count);
  device.taken += count;
  if (device.taken == chunk.size()) {
    ++device.next_chunk;
    device.taken = 0;
  }
  return static_cast<ssize_t>(count);
}

int close_chunk_device(void* cookie) {
  delete static_cast<chunk_device*>(cookie);
  return 0;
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
    case source::failing_read: {
      // No chunk at all for no bytes: an empty one would be an end of input.
      std::vector<std::string> chunks;
      if (!bytes.empty()) {
        chunks.emplace_back(bytes);
      }
      stream = stream_in_chunks(std::move(chunks), after_chunks::read_error).stream;
      break;
    }
  }
  // Before any I/O on the stream, as setvbuf requires.
  if (mode == buffering::unbuffered && std::setvbuf(stream.get(), nullptr, _IONBF, 0) != 0) {
    refused("setvbuf");
  }
  return stream;
}

chunked_stream stream_in_chunks(std::vector<std::string> chunks, after_chunks then,
                                std::size_t interrupted_before) {
  auto device = std::make_unique<chunk_device>();
  device->chunks = std::move(chunks);
  device->then = then;
  device->interrupted_before = interrupted_before;
  std::shared_ptr<const std::size_t> reads = device->reads;
  cookie_io_functions_t functions{};
  functions.read = read_chunk;
  functions.close = close_chunk_device;
  owned_stream stream(::fopencookie(device.get(), "r", functions));
  if (stream == nullptr) {
    refused("fopencookie");
  }
  // The stream owns the device from here on and deletes it when it closes.
  static_cast<void>(device.release());
  return {std::move(stream), std::move(reads)};
}

}  // namespace test_support
