#pragma once

// What a fault signal is reported as, and where the stack lies that an
// overflow faults in. Internal to lifecycle/ on Linux: the fault handler works
// with these, and the tests call them without a real fault.

#include <signal.h>

#include <cstdint>
#include <optional>

#include "lifecycle/report.h"

namespace lifecycle {

// The addresses the main stack may grow through, its guard gap included.
// Always made with both fields named, so it has no defaults.
struct stack_extent {
  std::uintptr_t low;   // the lowest, included
  std::uintptr_t high;  // past the highest
};

// The extent of a stack whose top is `high` and whose limit is `limit`
// (bytes; none where it cannot be read): down to the limit, and a guard gap
// of 1 MiB below it, the gap Linux keeps below a growing stack. No limit, or
// one past `high`, counts as 1 GiB, or as half of `high` where that is less.
[[nodiscard]] stack_extent stack_extent_below(std::uintptr_t high,
                                              std::optional<std::uintmax_t> limit) noexcept;

// The fault that signal `number`, as the kernel describes it in `info`,
// reports: STORAGE_ERROR for an access within the stack's extent,
// CONSTRAINT_ERROR for an arithmetic fault, PROGRAM_ERROR for the rest.
// Nothing for a signal that was sent rather than raised by the processor
// (but see the ARM EABI case). Safe in a signal handler.
[[nodiscard]] std::optional<fault> classify_fault(int number, const siginfo_t& info,
                                                  const stack_extent& stack) noexcept;

}  // namespace lifecycle
