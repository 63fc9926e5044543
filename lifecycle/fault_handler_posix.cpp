#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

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

// Reports a signal that the processor raised, which ends the run; returns
// for one that was sent.
void report_if_raised(int signal_number, const siginfo_t& info) noexcept {
  if (const std::optional<fault> reported =
          classify_fault(read_fault_signal(signal_number, info), recorded_stack)) {
    report_fault(*reported, write_to_descriptor);
  }
}

// A sent signal gets what the disposition the run started with would have
// given it: the default action, or nothing where the parent had the signal
// ignored (an ignored signal stays ignored across exec).
void on_fault(int signal_number, siginfo_t* info, void* /*context*/) {
  report_if_raised(signal_number, *info);
  take_default_action(signal_number);
}

void on_fault_started_ignored(int signal_number, siginfo_t* info, void* /*context*/) {
  report_if_raised(signal_number, *info);
}

}  // namespace

// Blocked rather than ignored, so that no disposition changes; a SIGPIPE left
// pending goes with the process.
void let_report_fail_quietly() noexcept {
  sigset_t broken_pipe{};
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  sigprocmask(SIG_BLOCK, &broken_pipe, nullptr);
}

void install_fault_handler() noexcept {
  record_stack_extent();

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
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) {
    struct sigaction inherited {};
    sigaction(signal_number, nullptr, &inherited);
    action.sa_sigaction = inherited.sa_handler == SIG_IGN ? on_fault_started_ignored : on_fault;
    sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace lifecycle
