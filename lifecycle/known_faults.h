/*
 * Each constant pairs an error kind with a message; a handler picks one from the signal or
 * exception code and passes it to report_fault, which builds the error of that kind and ends the
 * run. The messages view string literals, so they stay valid however late the fault comes.
 */
#pragma once

// Every processor fault the handlers name, as its report names it, for the
// POSIX and the Windows handler; some faults only one platform tells apart.

#include "lifecycle/report.h"

namespace lifecycle::known_faults {

// On POSIX, a SIGSEGV or SIGBUS counts as this only when its address lies within the recorded
// stack extent.
inline constexpr fault stack_overflow{.kind = fault_kind::storage_error, .message = "stack overflow"};
inline constexpr fault integer_division_by_zero{.kind = fault_kind::constraint_error,
                                                .message = "integer division by zero"};
inline constexpr fault integer_overflow{.kind = fault_kind::constraint_error, .message = "integer overflow"};
// The POSIX fallback for any SIGFPE code but FPE_INTDIV and FPE_INTOVF.
inline constexpr fault floating_point{.kind = fault_kind::constraint_error,
                                      .message = "floating-point fault"};
inline constexpr fault invalid_memory_access{.kind = fault_kind::program_error,
                                             .message = "invalid memory access"};
inline constexpr fault bus_error{.kind = fault_kind::program_error, .message = "bus error"};
// Only the Windows handler reports this, for EXCEPTION_IN_PAGE_ERROR.
inline constexpr fault page_not_read_in{.kind = fault_kind::program_error,
                                        .message = "page could not be read in"};
inline constexpr fault misaligned_access{.kind = fault_kind::program_error,
                                         .message = "misaligned data access"};
inline constexpr fault illegal_instruction{.kind = fault_kind::program_error,
                                           .message = "illegal instruction"};
inline constexpr fault privileged_instruction{.kind = fault_kind::program_error,
                                              .message = "privileged instruction"};

}  // namespace lifecycle::known_faults
