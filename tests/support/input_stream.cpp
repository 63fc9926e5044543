#include "tests/support/input_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "console/text_input.h"

namespace test_support {

namespace {

[[noreturn]] void fail(std::string_view what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void write_all(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      fail("writing the test input");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::FILE* pipe_holding(std::string_view bytes) {
  std::array<int, 2> ends{};
  if (::pipe(ends.data()) != 0) {
    fail("pipe");
  }
  // Non-blocking, so that input larger than the pipe fails the test instead
  // of hanging it.
  if (::fcntl(ends[1], F_SETFL, O_NONBLOCK) != 0) {
    fail("fcntl");
  }
  write_all(ends[1], bytes);
  ::close(ends[1]);
  std::FILE* stream = ::fdopen(ends[0], "r");
  if (stream == nullptr) {
    fail("fdopen");
  }
  return stream;
}

std::FILE* regular_file_holding(std::string_view bytes) {
  std::FILE* stream = std::tmpfile();
  if (stream == nullptr) {
    fail("tmpfile");
  }
  // Written past the C stream, which must see no I/O before setvbuf.
  write_all(::fileno(stream), bytes);
  if (::lseek(::fileno(stream), 0, SEEK_SET) != 0) {
    fail("lseek");
  }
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

input_stream::input_stream(source kind, std::string_view bytes, buffering mode) {
  switch (kind) {
    case source::pipe:
      stream_ = pipe_holding(bytes);
      break;
    case source::regular_file:
      stream_ = regular_file_holding(bytes);
      break;
    case source::failing_read: {
      cookie_.bytes = bytes;
      cookie_io_functions_t functions{};
      functions.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
        auto& state = *static_cast<failing_cookie*>(cookie);
        if (state.next == state.bytes.size()) {
          errno = EIO;
          return -1;
        }
        const std::size_t count = std::min(size, state.bytes.size() - state.next);
        std::memcpy(buffer, state.bytes.data() + state.next, count);
        state.next += count;
        return static_cast<ssize_t>(count);
      };
      stream_ = ::fopencookie(&cookie_, "r", functions);
      if (stream_ == nullptr) {
        fail("fopencookie");
      }
      break;
    }
  }
  if (mode == buffering::unbuffered && std::setvbuf(stream_, nullptr, _IONBF, 0) != 0) {
    std::fclose(stream_);
    fail("setvbuf");
  }
  console::open_on_stream(file_, stream_, console::file_mode::IN_FILE, false);
}

input_stream::~input_stream() {
  // A test may have closed the file or cleared its stream; either way it must
  // leave the list of open files before this record goes away.
  file_.stream = stream_;
  file_.mode = console::file_mode::IN_FILE;
  console::close(file_);
  std::fclose(stream_);
}

std::string rest(console::text_file& file) {
  std::string text;
  for (int ch = console::getc(file); ch != EOF; ch = console::getc(file)) {
    text.push_back(static_cast<char>(ch));
  }
  return text;
}

unread_parts take_unread_parts(input_stream& input) {
  unread_parts parts;
  std::array<char, 4096> chunk{};
  for (;;) {
    const ssize_t count = ::read(::fileno(input.stream()), chunk.data(), chunk.size());
    if (count < 0) {
      fail("reading the descriptor");
    }
    if (count == 0) {
      break;
    }
    parts.in_descriptor.append(chunk.data(), static_cast<std::size_t>(count));
  }
  // The descriptor is empty now, so the C stream can only deliver what it
  // holds as pushed back.
  for (int ch = std::fgetc(input.stream()); ch != EOF; ch = std::fgetc(input.stream())) {
    parts.pushed_back.push_back(static_cast<char>(ch));
  }
  parts.held_by_layer = rest(input.file());
  return parts;
}

}  // namespace test_support
