#pragma once

// Turns processor faults into the uncaught-error report: STORAGE_ERROR for
// stack exhaustion, CONSTRAINT_ERROR for arithmetic faults, PROGRAM_ERROR for
// the rest, each with a message naming the fault, and exit status 1.
// Interrupts and other signals keep the platform's default action. A fault
// signal that was sent rather than raised by the processor keeps the
// disposition the run started with: on Linux, kill -SEGV ends the run by
// SIGSEGV, without a report, or does nothing where the parent ignored SIGSEGV.

namespace lifecycle {

void install_fault_handler() noexcept;

}  // namespace lifecycle
