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
#include "lifecycle/known_faults.h"
#include "lifecycle/report.h"

// A fault is turned into the report from inside the signal handler: throwing
// from a handler is not safe, so the handler finishes the run itself with
// write(2) and _Exit. It runs on an alternate stack so that it can still run
// when the fault is the exhaustion of the main stack.

namespace lifecycle {

namespace {

constexpr std::size_t alternate_stack_size = std::size_t{64} * 1024;
alignas(16) std::array<std::byte, alternate_stack_size> alternate_stack;

// The addresses the main stack may grow through, guard gap included, and the
// fault signals that the run started with ignored; both set before the
// handler is installed.
stack_extent recorded_stack;
sigset_t ignored_at_start;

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

// A sent signal ends the run as it would without the handler: no report,
// no shutdown, and the parent sees the signal. The signal is blocked while
// its handler runs, so raising it again only makes it pending; unblocking
// it then delivers it with the default action.
void take_default_action(int signal_number) noexcept {
  static_cast<void>(signal(signal_number, SIG_DFL));
  // raise fails only for an invalid signal number; this one was just delivered.
  static_cast<void>(raise(signal_number));
  sigset_t pending{};
  sigemptyset(&pending);
  sigaddset(&pending, signal_number);
  sigprocmask(SIG_UNBLOCK, &pending, nullptr);
}

// A fault ends the run with its report. A sent signal gets what the
// disposition the run started with would have given it: nothing where the
// parent had it ignored (an ignored signal stays ignored across exec), the
// default action otherwise.
void on_fault(int signal_number, siginfo_t* info, void* /*context*/) {
  if (const std::optional<fault> reported = classify_fault(signal_number, *info, recorded_stack)) {
    report_fault(*reported, write_to_descriptor);
  }
  if (sigismember(&ignored_at_start, signal_number) != 1) {
    take_default_action(signal_number);
  }
}

}  // namespace

// No limit (RLIM_INFINITY), or one past the stack's own address, bounds
// nothing: the stack then grows to the next mapping below, which start-up
// cannot know. The stand-in reach keeps a wild access far below, a null
// pointer's say, from being taken for an overflow.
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

std::optional<fault> classify_fault(int number, const siginfo_t& info, const stack_extent& stack) noexcept {
#if defined(__ARM_EABI__)
  // libgcc's ARM EABI division helpers, which divide where the CPU has no
  // divide instruction (Debian's armhf and armel), report division by zero by
  // raise(SIGFPE). The kernel marks a tkill or tgkill with SI_TKILL and the
  // sender's process id, and lets no other process send that code, so a
  // SIGFPE from outside never passes for one; nothing else in the program
  // raises one.
  if (number == SIGFPE && info.si_code == SI_TKILL && info.si_pid == getpid()) {
    return known_faults::integer_division_by_zero;
  }
#endif
  // Every code a sender can give is <= 0 (SI_USER, SI_QUEUE, SI_TKILL, ...);
  // the kernel gives a real fault a positive code that names it.
  if (info.si_code <= 0) {
    return std::nullopt;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(info.si_addr);
  switch (number) {
    case SIGFPE:
      if (info.si_code == FPE_INTDIV) {
        return known_faults::integer_division_by_zero;
      }
      return info.si_code == FPE_INTOVF ? known_faults::integer_overflow : known_faults::floating_point;
    case SIGSEGV:
    case SIGBUS:
      if (address >= stack.low && address < stack.high) {
        return known_faults::stack_overflow;
      }
      return number == SIGBUS ? known_faults::bus_error : known_faults::invalid_memory_access;
    default:
      return known_faults::illegal_instruction;
  }
}

// Blocked rather than ignored, so that no disposition changes; a SIGPIPE left
// pending goes with the process.
void let_report_fail_quietly() noexcept {
  sigset_t broken_pipe{};
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  sigprocmask(SIG_BLOCK, &broken_pipe, nullptr);
}

void install_fault_handler() noexcept {
  // The first frame of the run stands for the stack's top; the limit is the
  // soft one.
  std::optional<std::uintmax_t> limit;
  rlimit current{};
  if (getrlimit(RLIMIT_STACK, &current) == 0) {
    limit = current.rlim_cur;
  }
  recorded_stack = stack_extent_below(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)), limit);

  stack_t stack{};
  stack.ss_sp = alternate_stack.data();
  stack.ss_size = alternate_stack.size();
  // Should this fail, a stack overflow ends the run by SIGSEGV unreported;
  // every other fault is still reported from the main stack.
  static_cast<void>(sigaltstack(&stack, nullptr));

  // SA_RESTART: a sent signal that stays ignored must not cut short the read
  // it arrived in.
  struct sigaction action {};
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  action.sa_sigaction = on_fault;
  sigemptyset(&action.sa_mask);
  sigemptyset(&ignored_at_start);
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
    struct sigaction inherited {};
    sigaction(signal_number, nullptr, &inherited);
    if (inherited.sa_handler == SIG_IGN) {
      sigaddset(&ignored_at_start, signal_number);
    }
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace lifecycle
