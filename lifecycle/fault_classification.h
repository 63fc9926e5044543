#pragma once

// What a fault signal is reported as, and where the stack lies that an
// overflow faults in. Internal to lifecycle/ on POSIX systems: the fault
// handler works with these, and the tests call them without a real fault.

#include <signal.h>

#include <cstdint>
#include <optional>

#include "lifecycle/report.h"

namespace lifecycle {

// The addresses the main stack may grow through, its guard gap included.
// This record and fault_signal are always made with every field named, so
// they have no defaults.
struct stack_extent {
  std::uintptr_t low;   // the lowest, included
  std::uintptr_t high;  // past the highest
};

// The extent of a stack whose top is `high` and whose limit is `limit`
// (bytes; none where it cannot be read): down to the limit, and a guard gap
// of 1 MiB below it. No limit, or one past `high`, counts as 1 GiB, or as
// half of `high` where that is less.
[[nodiscard]] stack_extent stack_extent_below(std::uintptr_t high,
                                              std::optional<std::uintmax_t> limit) noexcept;

// What the kernel says of one signal: its number, its code (si_code), the
// address it names (si_addr; the faulting access for SIGSEGV and SIGBUS), and
// whether the program sent it to itself by tkill or tgkill (SI_TKILL from
// its own process id).
struct fault_signal {
  int number;
  int code;
  std::uintptr_t address;
  bool tkill_from_self;
};

// The signal as the handler receives it: its number and what the kernel
// says of it. Safe in a signal handler.
[[nodiscard]] fault_signal read_fault_signal(int number, const siginfo_t& info) noexcept;

// The fault a signal reports: STORAGE_ERROR for an access within the stack's
// extent, CONSTRAINT_ERROR for an arithmetic fault, PROGRAM_ERROR for the
// rest. Nothing for a signal that was sent rather than raised by the
// processor, which is no fault. Safe in a signal handler.
[[nodiscard]] std::optional<fault> classify_fault(const fault_signal& signal,
                                                  const stack_extent& stack) noexcept;

}  // namespace lifecycle
