// Starts the run-time frame, then really faults, so that a test can see what
// the fault handler makes of it.
//
//   fault_probe <fault> [prompt]
//
// <fault> is "null-write", "recursion" or "divide-by-zero". With "prompt", a
// question without a line end is written first through the console layer.
// Where the CPU does not raise the fault at all, the probe says so and exits
// with status 77 (a test skips that case) instead of trying.

#include <cstdio>
#include <string_view>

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

// These CPUs give integer division by zero a defined result instead of a
// trap; the probe is told so by the compiler, not by the division's outcome,
// so that a division optimised away elsewhere still fails the test.
#if defined(__aarch64__) || defined(__riscv) || defined(__powerpc__)
constexpr bool division_by_zero_traps = false;
#else
constexpr bool division_by_zero_traps = true;
#endif

constexpr int not_raised_here = 77;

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
    std::fputs("usage: fault_probe null-write|recursion|divide-by-zero [prompt]\n", stderr);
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
