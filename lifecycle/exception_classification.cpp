/*
 * Translates a Windows exception code into the fault that the report names, by searching a fixed
 * table from front to back. The table pairs codes with entries of known_faults, so the error kind
 * and wording are decided there and only the pairing here. The lookup changes no state and
 * allocates nothing, which suits a caller that runs inside a fault.
 */
#include "lifecycle/exception_classification.h"

#include <algorithm>
#include <array>

#include "lifecycle/known_faults.h"

namespace lifecycle {

namespace {

struct known_exception {
  // Compared as a whole, high bits included: 0xC0000094 matches int_divide_by_zero, 0x94 alone
  // matches nothing.
  std::uint32_t code;
  fault reported;
};

// Each code appears once, so the order of the rows does not affect the result. The seven flt_
// codes share one fault, while the two int_ codes stay apart.
constexpr std::array known_exceptions{
    known_exception{.code = exception_code::stack_overflow, .reported = known_faults::stack_overflow},
    known_exception{.code = exception_code::int_divide_by_zero,
                    .reported = known_faults::integer_division_by_zero},
    known_exception{.code = exception_code::int_overflow, .reported = known_faults::integer_overflow},
    known_exception{.code = exception_code::flt_denormal_operand, .reported = known_faults::floating_point},
    known_exception{.code = exception_code::flt_divide_by_zero, .reported = known_faults::floating_point},
    known_exception{.code = exception_code::flt_inexact_result, .reported = known_faults::floating_point},
    known_exception{.code = exception_code::flt_invalid_operation, .reported = known_faults::floating_point},
    known_exception{.code = exception_code::flt_overflow, .reported = known_faults::floating_point},
    known_exception{.code = exception_code::flt_stack_check, .reported = known_faults::floating_point},
    known_exception{.code = exception_code::flt_underflow, .reported = known_faults::floating_point},
    known_exception{.code = exception_code::access_violation,
                    .reported = known_faults::invalid_memory_access},
    known_exception{.code = exception_code::in_page_error, .reported = known_faults::page_not_read_in},
    known_exception{.code = exception_code::datatype_misalignment,
                    .reported = known_faults::misaligned_access},
    known_exception{.code = exception_code::illegal_instruction,
                    .reported = known_faults::illegal_instruction},
    known_exception{.code = exception_code::priv_instruction,
                    .reported = known_faults::privileged_instruction},
};

}  // namespace

std::optional<fault> classify_exception(std::uint32_t code) noexcept {
  const auto* const found = std::find_if(known_exceptions.begin(), known_exceptions.end(),
                                         [code](const known_exception& known) { return known.code == code; });
  if (found == known_exceptions.end()) {
    return std::nullopt;
  }
  // The fault is copied out, but its message still views a string literal, which lives for the
  // whole run.
  return found->reported;
}

}  // namespace lifecycle
