#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "lifecycle/fault_classification.h"
#include "lifecycle/fault_handler.h"
#include "lifecycle/report.h"

// A fault is turned into the report from inside the signal handler: throwing
// from a handler is not safe, so the handler finishes the run itself with
// write(2) and _Exit. It runs on an alternate stack so that it can still run
// when the fault is the exhaustion of the main stack.

namespace lifecycle {

namespace {

constexpr std::size_t alternate_stack_size = std::size_t{64} * 1024;
alignas(16) std::array<std::byte, alternate_stack_size> alternate_stack;

// The addresses the main stack may grow through, guard gap included; set
// before the handler is installed (until then, zero like every static).
stack_extent recorded_stack;

// The first frame of the run stands for the stack's top; the limit is the
// soft one.
void record_stack_extent() noexcept {
  const auto high = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  std::optional<std::uintmax_t> limit;
  rlimit current{};
  if (getrlimit(RLIMIT_STACK, &current) == 0) {
    limit = current.rlim_cur;
  }
  recorded_stack = stack_extent_below(high, limit);
}

void write_to_descriptor(std::FILE* stream, std::string_view text) noexcept {
  const int descriptor = fileno(stream);
  while (!text.empty()) {
    const ssize_t written = ::write(descriptor, text.data(), text.size());
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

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

std::string_view arithmetic_fault(int code) noexcept {
  switch (code) {
    case FPE_INTDIV:
      return "integer division by zero";
    case FPE_INTOVF:
      return "integer overflow";
    default:
      return "floating-point fault";
  }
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

std::optional<fault> classify_fault(const fault_signal& signal, const stack_extent& stack) noexcept {
  if (is_division_helper_fault(signal)) {
    return fault{fault_kind::constraint_error, arithmetic_fault(FPE_INTDIV)};
  }
  if (was_sent(signal)) {
    return std::nullopt;
  }
  switch (signal.number) {
    case SIGFPE:
      return fault{fault_kind::constraint_error, arithmetic_fault(signal.code)};
    case SIGSEGV:
    case SIGBUS:
      if (signal.address >= stack.low && signal.address < stack.high) {
        return fault{fault_kind::storage_error, "stack overflow"};
      }
      return fault{fault_kind::program_error, signal.number == SIGBUS ? "bus error" : "invalid memory access"};
    default:
      return fault{fault_kind::program_error, "illegal instruction"};
  }
}

namespace {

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

fault_signal read_fault_signal(int number, const siginfo_t& info) noexcept {
  return {.number = number,
          .code = info.si_code,
          .address = reinterpret_cast<std::uintptr_t>(info.si_addr),
          .tkill_from_self = is_tkill_from_self(info)};
}

namespace {

// A sent signal ends the run as it would without the handler: no report,
// no shutdown, and the parent sees the signal. The signal is blocked while
// its handler runs, so raising it again only makes it pending; unblocking
// it then delivers it with the default action.
void take_default_action(int signal_number) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
  // raise fails only for an invalid signal number; this one was just delivered.
  static_cast<void>(raise(signal_number));
  sigset_t pending{};
  sigemptyset(&pending);
  sigaddset(&pending, signal_number);
  sigprocmask(SIG_UNBLOCK, &pending, nullptr);
}

void on_fault(int signal_number, siginfo_t* info, void* /*context*/) {
  const std::optional<fault> reported = classify_fault(read_fault_signal(signal_number, *info), recorded_stack);
  if (!reported) {
    take_default_action(signal_number);
    return;
  }
  report_fault(*reported, write_to_descriptor);
}

}  // namespace

void install_fault_handler() noexcept {
  record_stack_extent();

  stack_t stack{};
  stack.ss_sp = alternate_stack.data();
  stack.ss_size = alternate_stack.size();
  // Should this fail, a stack overflow ends the run by SIGSEGV unreported;
  // every other fault is still reported from the main stack.
  static_cast<void>(sigaltstack(&stack, nullptr));

  struct sigaction action {};
  action.sa_sigaction = on_fault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace lifecycle
