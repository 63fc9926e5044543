// A stand-in for a fuzz target, run by scripts/check-fuzz-gate: the copy
// whose file name is STAND_IN_TARGET aborts on its first input, as a real
// target's own check ends a finding, so that the check can watch
// scripts/fuzz-bounded stop; any other copy runs clean.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool fails = false;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
  const std::string_view self = (*argv)[0];
  const char* target = std::getenv("STAND_IN_TARGET");
  fails = target != nullptr && self.substr(self.find_last_of('/') + 1) == target;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* /*data*/, std::size_t /*size*/) {
  if (fails) {
    std::abort();
  }
  return 0;
}
