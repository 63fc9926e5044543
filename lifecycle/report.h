#pragma once

// What the run-time frame and the fault handlers give each other: the fault
// handler itself, and the two ways the report of an uncaught error reaches
// standard error. Internal to lifecycle/.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "errors/error_kinds.h"

namespace lifecycle {

// Turns processor faults into the uncaught-error report: STORAGE_ERROR for
// stack exhaustion, CONSTRAINT_ERROR for arithmetic faults, PROGRAM_ERROR for
// the rest, each with a message naming the fault, and exit status 1.
// Interrupts and other signals keep the platform's default action. A fault
// signal that was sent rather than raised by the processor keeps the
// disposition the run started with: on Linux, kill -SEGV ends the run by
// SIGSEGV, without a report, or does nothing where the parent ignored SIGSEGV.
void install_fault_handler() noexcept;

// Writes `text` character by character to the C library's standard error
// stream, each character as it is; standard_error's counters stay as they
// are. The report of an error that propagated comes here in pieces from which
// the carriage returns are already left out (write_report in runtime.cpp,
// which the report of a fault goes through too).
void to_stderr(std::string_view text) noexcept;

// Called just before the report is written: a report that standard error
// refuses must still leave status 1, so a pipe whose reader has gone fails
// the write instead of ending the run by SIGPIPE. Stays in force until the
// process exits. Safe in a signal handler.
void let_report_fail_quietly() noexcept;

// Writes `text` straight to the descriptor under `stream`, bypassing the C
// stream, as a fault handler must.
using raw_writer = void (*)(std::FILE* stream, std::string_view text) noexcept;

// The end of a run cut short by a processor fault: the shutdown (unless it
// already began) and the report, both through `write`, then exit status 1
// without the C library's exit processing. Safe in a signal handler: it ends
// the unfinished output lines as finalize_runtime would, but writes each line
// end itself instead of through the C stream.
[[noreturn]] void report_fault(const errors::error& fault, raw_writer write) noexcept;

// A processor fault as its report names it: the error kind and the text that
// names the fault. Always made with both fields named, so it has no defaults.
enum class fault_kind : std::uint8_t { storage_error, constraint_error, program_error };
struct fault {
  fault_kind kind;
  std::string_view message;

  bool operator==(const fault&) const = default;
};

// report_fault for `fault`, as an error of its kind.
[[noreturn]] void report_fault(const fault& what, raw_writer write) noexcept;

}  // namespace lifecycle
