#include "tests/support/recording_stream.h"

#include <stdexcept>

#include "console/text_output.h"

namespace test_support {

recording_stream::recording_stream() {
  const cookie_io_functions_t functions{nullptr, on_write, nullptr, nullptr};
  stream_ = fopencookie(this, "w", functions);
  if (stream_ == nullptr) {
    throw std::runtime_error("fopencookie failed");
  }
}

recording_stream::~recording_stream() { std::fclose(stream_); }

void recording_stream::refuse(std::size_t nth, refusal how) noexcept {
  refused_request_ = requests_.size() + nth;
  refusal_ = how;
}

ssize_t recording_stream::on_write(void* cookie, const char* bytes, std::size_t size) noexcept {
  auto& self = *static_cast<recording_stream*>(cookie);
  self.requests_.emplace_back(bytes, size);
  std::size_t taken = size;
  if (self.requests_.size() == self.refused_request_) {
    taken = self.refusal_ == refusal::short_count ? size / 2 : 0;
  }
  self.accepted_.append(bytes, taken);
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
