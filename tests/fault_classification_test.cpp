#include "lifecycle/fault_classification.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/fault_printing.h"

namespace {

using lifecycle::classify_fault;
using lifecycle::fault;
using lifecycle::fault_kind;

// A stack that may grow through [low, high), as start-up records it.
constexpr lifecycle::stack_extent stack{.low = 0x7000'0000, .high = 0x7080'0000};

// A signal as the kernel describes it: its code, the address it names (the
// faulting access for SIGSEGV and SIGBUS) and, for one that was sent, the
// sender's process id.
struct fault_case {
  const char* name;
  int number;
  int code;
  std::uintptr_t address;
  pid_t sender;
  std::optional<fault> expected;
};

const fault overflow{fault_kind::storage_error, "stack overflow"};
const fault invalid_access{fault_kind::program_error, "invalid memory access"};
const fault division_by_zero{fault_kind::constraint_error, "integer division by zero"};

#if defined(__ARM_EABI__)
// The ARM EABI's division helpers report division by zero by raising SIGFPE.
const std::optional<fault> sigfpe_sent_to_self = division_by_zero;
#else
// On other targets a SIGFPE the process sends itself says nothing about a division, so it is
// treated like the other sent signals.
const std::optional<fault> sigfpe_sent_to_self = std::nullopt;
#endif

class classify_fault_cases : public testing::TestWithParam<fault_case> {};

TEST_P(classify_fault_cases, names_the_report_or_keeps_the_default_action) {
  const fault_case& c = GetParam();
  siginfo_t info{};
  info.si_code = c.code;
  info.si_addr = reinterpret_cast<void*>(c.address);  // NOLINT(performance-no-int-to-ptr)
  // The sender shares its place in siginfo_t with the address.
  if (c.sender != 0) {
    info.si_pid = c.sender;
  }
  EXPECT_EQ(classify_fault(c.number, info, stack), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    table, classify_fault_cases,
    testing::Values(
        fault_case{"division_by_zero", SIGFPE, FPE_INTDIV, 0x1000, 0, division_by_zero},
        fault_case{"integer_overflow", SIGFPE, FPE_INTOVF, 0x1000, 0,
                   fault{fault_kind::constraint_error, "integer overflow"}},
        fault_case{"floating_point", SIGFPE, FPE_FLTDIV, 0x1000, 0,
                   fault{fault_kind::constraint_error, "floating-point fault"}},
        // The stack's extent: its lowest address is in it, the one past its
        // highest is not.
        fault_case{"inside_the_stack", SIGSEGV, SEGV_MAPERR, 0x7040'0000, 0, overflow},
        fault_case{"lowest_stack_address", SIGSEGV, SEGV_ACCERR, stack.low, 0, overflow},
        fault_case{"below_the_stack", SIGSEGV, SEGV_MAPERR, stack.low - 1, 0, invalid_access},
        fault_case{"top_of_the_stack", SIGSEGV, SEGV_ACCERR, stack.high - 1, 0, overflow},
        fault_case{"past_the_stack", SIGSEGV, SEGV_MAPERR, stack.high, 0, invalid_access},
        fault_case{"null_pointer", SIGSEGV, SEGV_MAPERR, 0, 0, invalid_access},
        fault_case{"bus_error", SIGBUS, BUS_ADRERR, 0x1000, 0, fault{fault_kind::program_error, "bus error"}},
        fault_case{"bus_error_in_the_stack", SIGBUS, BUS_ADRERR, 0x7040'0000, 0, overflow},
        fault_case{"illegal_instruction", SIGILL, ILL_ILLOPC, 0x1000, 0,
                   fault{fault_kind::program_error, "illegal instruction"}},
        // Sent signals keep their default action, whatever they claim. Only
        // a tkill or tgkill from this very process counts as the program's
        // own.
        fault_case{"kill", SIGSEGV, SI_USER, 0x7040'0000, 0, std::nullopt},
        fault_case{"kill_of_sigfpe_from_self", SIGFPE, SI_USER, 0, getpid(), std::nullopt},
        fault_case{"sigqueue", SIGFPE, SI_QUEUE, 0, 0, std::nullopt},
        fault_case{"tgkill_from_another_process", SIGFPE, SI_TKILL, 0, getpid() + 1, std::nullopt},
        fault_case{"tgkill_of_sigsegv_from_self", SIGSEGV, SI_TKILL, 0, getpid(), std::nullopt},
        fault_case{"tgkill_of_sigfpe_from_self", SIGFPE, SI_TKILL, 0, getpid(), sigfpe_sent_to_self}),
    [](const testing::TestParamInfo<fault_case>& test) { return std::string(test.param.name); });

// Where start-up puts the stack's extent. The addresses fit 32 bits, so that
// every CPU the suites run on takes the same table.
struct extent_case {
  const char* name;
  std::uintptr_t high;
  // The stack size limit in bytes; empty when there is none. It is wider than an address may be,
  // so a limit past any address can be passed in as it is.
  std::optional<std::uintmax_t> limit;
  lifecycle::stack_extent expected;
};

constexpr std::uintptr_t mib = std::uintptr_t{1024} * 1024;
// 3056 MiB, which leaves room for the full 1 GiB reach below it and still fits 32 bits.
constexpr std::uintptr_t top = 0xBF00'0000;

class stack_extent_cases : public testing::TestWithParam<extent_case> {};

TEST_P(stack_extent_cases, reaches_the_limit_and_the_guard_gap_below_it) {
  const extent_case& c = GetParam();
  const lifecycle::stack_extent extent = lifecycle::stack_extent_below(c.high, c.limit);
  EXPECT_EQ(extent.low, c.expected.low);
  EXPECT_EQ(extent.high, c.expected.high);
}

// The low end is the top less the limit less a guard gap of 1 MiB: a limit of 8 MiB gives top - 9
// MiB. A limit that reaches address 0 or beyond counts as no limit. The reach is then the smaller
// of 1 GiB and half the top: 1024 + 1 = 1025 MiB below the usual top, but for a top of 16 MiB only
// 8 + 1, which leaves 7 MiB. A limit of 15.5 MiB under that top leaves half a MiB, less than the
// gap, so the low end is 0 instead of wrapping around.
INSTANTIATE_TEST_SUITE_P(
    table, stack_extent_cases,
    testing::Values(
        extent_case{"usual_limit", top, 8 * mib, {.low = top - 9 * mib, .high = top}},
        extent_case{"limit_just_below_the_top", top, top - 1, {.low = 0, .high = top}},
        // No bound: a reach of 1 GiB, or half the way to address 0.
        extent_case{"no_limit", top, std::nullopt, {.low = top - 1025 * mib, .high = top}},
        extent_case{"limit_at_the_top", top, top, {.low = top - 1025 * mib, .high = top}},
        extent_case{
            "limit_past_any_address", top, std::uintmax_t{1} << 62U, {.low = top - 1025 * mib, .high = top}},
        extent_case{"no_limit_and_a_low_top", 16 * mib, std::nullopt, {.low = 7 * mib, .high = 16 * mib}},
        // The guard gap stops at address 0.
        extent_case{
            "gap_cut_short_by_address_0", 16 * mib, 15 * mib + mib / 2, {.low = 0, .high = 16 * mib}}),
    [](const testing::TestParamInfo<extent_case>& test) { return std::string(test.param.name); });

}  // namespace
