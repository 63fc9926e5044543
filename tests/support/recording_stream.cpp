#include "tests/support/recording_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

#include "console/text_output.h"

namespace test_support {

namespace {

// The recorders alive and their descriptors; few live at once.
struct entry {
  recording_stream* recorder = nullptr;
  int descriptor = -1;
};
std::array<entry, 8> entries{};

recording_stream* recorder_on(int descriptor) noexcept {
  const auto found = std::find_if(entries.begin(), entries.end(), [descriptor](const entry& e) {
    return e.recorder != nullptr && e.descriptor == descriptor;
  });
  return found == entries.end() ? nullptr : found->recorder;
}

void enter(recording_stream* recorder, int descriptor) {
  const auto free =
      std::find_if(entries.begin(), entries.end(), [](const entry& e) { return e.recorder == nullptr; });
  if (free == entries.end()) {
    throw std::runtime_error("too many recording streams at once");
  }
  *free = {recorder, descriptor};
}

void leave(const recording_stream* recorder) noexcept {
  for (entry& e : entries) {
    if (e.recorder == recorder) {
      e = {};
    }
  }
}

}  // namespace

recording_stream::recording_stream() {
  const int descriptor = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) {
    throw std::runtime_error("opening /dev/null failed");
  }
  stream_ = ::fdopen(descriptor, "w");
  if (stream_ == nullptr) {
    ::close(descriptor);
    throw std::runtime_error("fdopen failed");
  }
  enter(this, descriptor);
}

recording_stream::~recording_stream() {
  leave(this);
  std::fclose(stream_);
}

void recording_stream::refuse(std::size_t nth, refusal how) {
  refusals_.emplace_back(requests_.size() + nth, how);
}

ssize_t recording_stream::receive(const char* bytes, std::size_t size) noexcept {
  requests_.emplace_back(bytes, size);
  std::size_t taken = size;
  const auto answer = std::find_if(refusals_.begin(), refusals_.end(),
                                   [this](const auto& refused) { return refused.first == requests_.size(); });
  if (answer != refusals_.end()) {
    switch (answer->second) {
      case refusal::nothing_taken:
        return 0;
      case refusal::failed:
        errno = ENOSPC;
        return -1;
      case refusal::short_count:
        taken = (size + 1) / 2;
        break;
      case refusal::interrupted:
        errno = EINTR;
        return -1;
    }
  }
  accepted_.append(bytes, taken);
  return static_cast<ssize_t>(taken);
}

recording_output::recording_output(console::file_mode mode) : file_(recorder_.stream(), mode) {
  console::make_unbuffered(file_.file());
}

recording_output::~recording_output() {
  // Closing the file ends an unfinished line on the recorder; nothing may
  // refuse that last line feed.
  recorder_.accept_all();
}

}  // namespace test_support

// The linker sends the program's calls of write here (--wrap=write) and this
// sends on to the system's write what no recorder takes. The two names are
// the ones --wrap gives, reserved as they are.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t __real_write(int descriptor, const void* bytes, std::size_t size);

// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" ssize_t __wrap_write(int descriptor, const void* bytes, std::size_t size) {
  if (test_support::recording_stream* const recorder = test_support::recorder_on(descriptor)) {
    return recorder->receive(static_cast<const char*>(bytes), size);
  }
  return __real_write(descriptor, bytes, size);
}
