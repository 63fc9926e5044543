/*
 * Checks which fault, if any, classify_exception reports for a Windows exception code. The codes
 * go in as plain numbers and no exception is raised. Each row holds the kind and the text it
 * expects, and one parameterized test runs them all.
 */
#include "lifecycle/exception_classification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "support/fault_printing.h"

namespace {

using lifecycle::fault;
using lifecycle::fault_kind;

// The codes are the ones Windows documents (EXCEPTION_* in windows.h).
struct exception_case {
  const char* name;
  std::uint32_t code;
  // Empty when the code is not one the classifier reports; classify_exception then returns no
  // fault and the decision is left to its caller.
  std::optional<fault> expected;
};

// Shared by the seven flt_ rows, 0xC000'008D to 0xC000'0093: the report does not tell one
// floating-point cause from another. The two integer codes that follow them, ending in 0094 and
// 0095, have texts of their own.
const fault floating_point{fault_kind::constraint_error, "floating-point fault"};

class classify_exception_cases : public testing::TestWithParam<exception_case> {};

TEST_P(classify_exception_cases, names_the_report_of_a_known_fault) {
  const exception_case& c = GetParam();
  EXPECT_EQ(lifecycle::classify_exception(c.code), c.expected);
}

// The upper half of a code does not settle the answer: control_c_exit shares 0xC000 with
// stack_overflow yet expects no fault, while datatype_misalignment is a fault that starts with
// 0x8000.
INSTANTIATE_TEST_SUITE_P(
    table, classify_exception_cases,
    testing::Values(
        exception_case{"stack_overflow", 0xC000'00FD, fault{fault_kind::storage_error, "stack overflow"}},
        exception_case{"int_divide_by_zero", 0xC000'0094,
                       fault{fault_kind::constraint_error, "integer division by zero"}},
        exception_case{"int_overflow", 0xC000'0095, fault{fault_kind::constraint_error, "integer overflow"}},
        exception_case{"flt_denormal_operand", 0xC000'008D, floating_point},
        exception_case{"flt_divide_by_zero", 0xC000'008E, floating_point},
        exception_case{"flt_inexact_result", 0xC000'008F, floating_point},
        exception_case{"flt_invalid_operation", 0xC000'0090, floating_point},
        exception_case{"flt_overflow", 0xC000'0091, floating_point},
        exception_case{"flt_stack_check", 0xC000'0092, floating_point},
        exception_case{"flt_underflow", 0xC000'0093, floating_point},
        exception_case{"access_violation", 0xC000'0005,
                       fault{fault_kind::program_error, "invalid memory access"}},
        exception_case{"in_page_error", 0xC000'0006,
                       fault{fault_kind::program_error, "page could not be read in"}},
        exception_case{"datatype_misalignment", 0x8000'0002,
                       fault{fault_kind::program_error, "misaligned data access"}},
        exception_case{"illegal_instruction", 0xC000'001D,
                       fault{fault_kind::program_error, "illegal instruction"}},
        exception_case{"priv_instruction", 0xC000'0096,
                       fault{fault_kind::program_error, "privileged instruction"}},
        // Ctrl-C's code, among others: the handler reports it by number or
        // passes it on.
        exception_case{"control_c_exit", 0xC000'013A, std::nullopt},
        exception_case{"no_code", 0, std::nullopt}),
    [](const testing::TestParamInfo<exception_case>& test) { return std::string(test.param.name); });

}  // namespace
