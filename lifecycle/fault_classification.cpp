#include "lifecycle/fault_classification.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "lifecycle/known_faults.h"

namespace lifecycle {

namespace {

// Whether the signal was sent (kill, sigqueue, tgkill, raise) rather than
// raised by the processor. On Linux every code a sender can give is <= 0
// (SI_USER, SI_QUEUE, SI_TKILL, ...); the kernel gives a real fault a
// positive code that names it.
bool was_sent(const fault_signal& signal) noexcept {
#if defined(__linux__)
  return signal.code <= 0;
#else
  return signal.code == SI_USER || signal.code == SI_QUEUE;
#endif
}

// The ARM EABI's integer division helpers in libgcc, which divide where the
// CPU has no divide instruction (Debian's armhf), report division by zero by
// raise(SIGFPE): a signal the process sends itself, for what other CPUs
// raise as a processor fault. The kernel marks a tkill or tgkill with
// SI_TKILL and the sender's process id, and lets no other process queue a
// signal with that code, so a SIGFPE from another process never passes for
// one. Nothing else in the program raises SIGFPE while this handler is
// installed.
bool is_division_helper_fault(const fault_signal& signal) noexcept {
#if defined(__ARM_EABI__) && defined(__linux__)
  return signal.number == SIGFPE && signal.tkill_from_self;
#else
  static_cast<void>(signal);
  return false;
#endif
}

fault arithmetic_fault(int code) noexcept {
  switch (code) {
    case FPE_INTDIV:
      return known_faults::integer_division_by_zero;
    case FPE_INTOVF:
      return known_faults::integer_overflow;
    default:
      return known_faults::floating_point;
  }
}

// Whether the program sent the signal to itself by tkill or tgkill. The
// sender's process id is there only for a sent signal.
bool is_tkill_from_self(const siginfo_t& info) noexcept {
#if defined(SI_TKILL)
  return info.si_code == SI_TKILL && info.si_pid == getpid();
#else
  static_cast<void>(info);
  return false;
#endif
}

}  // namespace

// The stack reaches down to its limit, and a guard gap below that as a
// margin (1 MiB, the gap Linux keeps below a growing stack by default). No
// limit (RLIM_INFINITY), or one past the stack's own address, bounds nothing:
// the stack then grows until it meets the next mapping below, which start-up
// cannot know. A reach of 1 GiB, and never more than half the way down to
// address 0, stands in for that (qemu, for one, gives its guest a stack of
// fixed size then, and may put it near 1 GiB), so that a wild access far
// below, a null pointer's say, is not taken for an overflow.
stack_extent stack_extent_below(std::uintptr_t high, std::optional<std::uintmax_t> limit) noexcept {
  constexpr std::uintptr_t guard_gap = std::uintptr_t{1024} * 1024;
  constexpr std::uintptr_t unlimited_stack = std::uintptr_t{1} << 30;
  std::uintptr_t size = std::min(unlimited_stack, high / 2);
  if (limit && *limit < high) {
    size = static_cast<std::uintptr_t>(*limit);
  }
  const std::uintptr_t lowest = high - size;
  return {.low = lowest - std::min(lowest, guard_gap), .high = high};
}

fault_signal read_fault_signal(int number, const siginfo_t& info) noexcept {
  return {.number = number,
          .code = info.si_code,
          .address = reinterpret_cast<std::uintptr_t>(info.si_addr),
          .tkill_from_self = is_tkill_from_self(info)};
}

std::optional<fault> classify_fault(const fault_signal& signal, const stack_extent& stack) noexcept {
  if (is_division_helper_fault(signal)) {
    return known_faults::integer_division_by_zero;
  }
  if (was_sent(signal)) {
    return std::nullopt;
  }
  switch (signal.number) {
    case SIGFPE:
      return arithmetic_fault(signal.code);
    case SIGSEGV:
    case SIGBUS:
      if (signal.address >= stack.low && signal.address < stack.high) {
        return known_faults::stack_overflow;
      }
      return signal.number == SIGBUS ? known_faults::bus_error : known_faults::invalid_memory_access;
    default:
      return known_faults::illegal_instruction;
  }
}

}  // namespace lifecycle
