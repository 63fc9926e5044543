// A stand-in for a fuzz target, run by scripts/check-fuzz-gate: on
// its first input it fails the way a real target can, so that the check can
// watch scripts/fuzz-bounded stop. STAND_IN_FAULT names the failure
// (abort, heap-overflow, timeout, oom, leak); only the program whose file
// name is STAND_IN_TARGET fails, any other copy runs clean.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

std::string_view fault = "none";

// Kept out of the optimiser's sight, so that each fault really happens.
volatile std::size_t past_the_end = 4;
char* volatile kept = nullptr;
volatile bool forever = true;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** argv) {
  const std::string_view self = (*argv)[0];
  const std::string_view name = self.substr(self.find_last_of('/') + 1);
  const char* target = std::getenv("STAND_IN_TARGET");
  const char* chosen = std::getenv("STAND_IN_FAULT");
  if (target != nullptr && chosen != nullptr && name == target) {
    fault = chosen;
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* /*data*/, std::size_t /*size*/) {
  if (fault == "abort") {
    std::abort();  // as the targets' own checks end a finding
  } else if (fault == "heap-overflow") {
    char* block = new char[4];
    kept = block;
    block[past_the_end] = 1;
    delete[] block;
  } else if (fault == "timeout") {
    while (forever) {
    }
  } else if (fault == "oom") {
    kept = static_cast<char*>(std::malloc(std::size_t{256} << 20U));
    std::free(kept);
  } else if (fault == "leak") {
    kept = new char[64];
    kept = nullptr;
  }
  return 0;
}
