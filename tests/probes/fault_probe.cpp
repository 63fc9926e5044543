// Starts the run-time frame, then really faults, so that a test can see what
// the fault handler makes of it.
//
//   fault_probe <fault> [prompt]
//
// <fault> is "null-write", "recursion", "divide-by-zero" or "below-stack" (a
// write far below the lowest address the stack may reach). With "prompt", a
// question without a line end is written first through the console layer.
// Where the CPU does not raise the fault at all, the probe says so and exits
// with status 77 (a test skips that case) instead of trying.

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string_view>

#if defined(__unix__)
#include <sys/resource.h>
#endif

#include "console/text_output.h"
#include "errors/error_kinds.h"
#include "lifecycle/runtime.h"

namespace {

// The compiler must not see through these: a fault that it can prove would
// happen is undefined behaviour it may optimise away.
int* volatile null_target = nullptr;
volatile int numerator = 1;
volatile int denominator = 0;
volatile int sink = 0;
volatile bool bottom_reached = false;

// The sanitizers' checks would stop these one step before the processor
// faults, and the fault is what the probe is for.
__attribute__((no_sanitize("null"), noinline)) void write_through_null() { *null_target = 42; }

// Each frame keeps a live local and adds to the result of the call below it,
// so the recursion can become neither a loop nor a tail call.
int descend(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (bottom_reached) {
    return frame[0];
  }
  return descend(depth + 1) + frame[0];
}

__attribute__((no_sanitize("integer-divide-by-zero"), noinline)) void divide_by_zero() {
  sink = numerator / denominator;
}

constexpr int not_raised_here = 77;

// The limit of the stack and 64 MiB more below this frame: an address the
// stack may never grow into. 0 where there is no such address to write to:
// the stack is unlimited, or something is mapped there (the write would not
// fault), or the platform has neither limits nor /proc/self/maps.
std::uintptr_t below_the_stack() {
#if defined(__unix__)
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return 0;
  }
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  const std::uintmax_t distance = std::uintmax_t{limit.rlim_cur} + (std::uintmax_t{64} << 20U);
  if (distance >= frame) {
    return 0;
  }
  const std::uintptr_t target = frame - static_cast<std::uintptr_t>(distance);
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) {
    return 0;
  }
  bool mapped = false;
  std::array<char, 4096> line{};  // "low-high perms offset device inode path"
  while (std::fgets(line.data(), static_cast<int>(line.size()), maps) != nullptr) {
    char* dash = nullptr;
    const std::uintmax_t low = std::strtoumax(line.data(), &dash, 16);
    const std::uintmax_t high = *dash == '-' ? std::strtoumax(dash + 1, nullptr, 16) : 0;
    mapped = mapped || (target >= low && target < high);
  }
  std::fclose(maps);
  return mapped ? 0 : target;
#else
  return 0;
#endif
}

__attribute__((no_sanitize("address"), noinline)) void write_to(std::uintptr_t address) {
  // The write to a computed address is the probe's whole point.
  *reinterpret_cast<volatile int*>(address) = 42;  // NOLINT(performance-no-int-to-ptr)
}

// These CPUs give integer division by zero a defined result instead of a
// trap; the probe is told so by the compiler, not by the division's outcome,
// so that a division optimised away elsewhere still fails the test.
#if defined(__aarch64__) || defined(__riscv) || defined(__powerpc__)
constexpr bool division_by_zero_traps = false;
#else
constexpr bool division_by_zero_traps = true;
#endif

// Where a platform turns a fault into an error that propagates, it ends the
// run the way it would end the program's: through main's handler.
int fault(std::string_view which) {
  if (which == "null-write") {
    write_through_null();
  } else if (which == "recursion") {
    sink = descend(0);
  } else if (which == "divide-by-zero") {
    if (!division_by_zero_traps) {
      std::fputs("fault_probe: integer division by zero does not trap on this CPU\n", stderr);
      return not_raised_here;
    }
    divide_by_zero();
  } else if (which == "below-stack") {
    const std::uintptr_t address = below_the_stack();
    if (address == 0) {
      std::fputs("fault_probe: no unmapped address below the stack's limit here\n", stderr);
      return not_raised_here;
    }
    write_to(address);
  } else {
    std::fputs("fault_probe: unknown fault\n", stderr);
    return 2;
  }
  std::fputs("fault_probe: no fault\n", stderr);
  return 3;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: fault_probe null-write|recursion|divide-by-zero|below-stack [prompt]\n", stderr);
    return 2;
  }
  try {
    lifecycle::init_runtime();
    if (argc > 2 && std::string_view(argv[2]) == "prompt") {
      console::put("Input value for which to search: ");
    }
    return fault(argv[1]);
  } catch (const errors::error& error) {
    lifecycle::last_chance_handler(error);
  }
}
