/*
 * Backs a C stream with a recorder in memory. The stream's write callback passes each request to
 * receive, which logs it, looks up a refusal planned for its number and keeps the bytes it reports
 * as taken.
 */
#include "tests/support/recording_stream.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include "console/text_output.h"

namespace test_support {

recording_stream::recording_stream() {
  cookie_io_functions_t calls{};
  // The lambda captures nothing, so it converts to the C function pointer; the object arrives as
  // the cookie.
  calls.write = [](void* recorder, const char* bytes, std::size_t size) {
    return static_cast<recording_stream*>(recorder)->receive(bytes, size);
  };
  stream_ = ::fopencookie(this, "w", calls);
  if (stream_ == nullptr) {
    throw std::runtime_error("fopencookie failed");
  }
}

recording_stream::~recording_stream() { std::fclose(stream_); }

void recording_stream::refuse(std::size_t nth, refusal how) {
  // After two requests, refuse(1) stores 3.
  refusals_.emplace_back(requests_.size() + nth, how);
}

ssize_t recording_stream::receive(const char* bytes, std::size_t size) {
  // Logged before the search, so that requests_.size() is this request's own number.
  requests_.emplace_back(bytes, size);
  std::size_t taken = size;
  const auto answer = std::find_if(refusals_.begin(), refusals_.end(),
                                   [this](const auto& refused) { return refused.first == requests_.size(); });
  if (answer != refusals_.end()) {
    taken = answer->second == refusal::nothing_taken ? 0 : size / 2;
    errno = answer->second == refusal::interrupted ? EINTR : EIO;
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
