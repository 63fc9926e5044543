#pragma once

// What the run-time frame and the fault handlers give each other: the fault
// handler itself and the report of a fault. Internal to lifecycle/.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "errors/error_kinds.h"

namespace lifecycle {

// Turns processor faults into the uncaught-error report and exit status 1.
// Interrupts and other signals keep the platform's default action; a fault
// signal that was sent rather than raised keeps the disposition the run
// started with (kill -SEGV ends the run by SIGSEGV, or does nothing where the
// parent ignored SIGSEGV).
void install_fault_handler() noexcept;

// Called just before the report is written: a report to a pipe whose reader
// has gone fails instead of ending the run by SIGPIPE, so the status stays 1.
// Safe in a signal handler.
void let_report_fail_quietly() noexcept;

// Writes `text` straight to the descriptor under `stream`, bypassing the C
// stream, as a fault handler must.
using raw_writer = void (*)(std::FILE* stream, std::string_view text) noexcept;

// A processor fault as its report names it: the error kind and the text that
// names the fault. Always made with both fields named, so it has no defaults.
enum class fault_kind : std::uint8_t { storage_error, constraint_error, program_error };
struct fault {
  fault_kind kind;
  std::string_view message;

  bool operator==(const fault&) const = default;
};

// The end of a run cut short by the processor fault `what`: the unfinished
// output lines ended (unless the shutdown already began) and the report, both
// through `write`, then exit status 1 without the C library's exit
// processing. Safe in a signal handler.
[[noreturn]] void report_fault(const fault& what, raw_writer write) noexcept;

}  // namespace lifecycle
