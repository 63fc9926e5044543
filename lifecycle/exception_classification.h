#pragma once

// What a Windows exception code is reported as. Internal to lifecycle/: the
// Windows fault handler reports with it. It needs nothing of Windows itself,
// so the unit tests call it on every platform.

#include <cstdint>
#include <optional>

#include "lifecycle/report.h"

namespace lifecycle {

// The exception codes of the faults the report names (the NTSTATUS values
// that windows.h calls EXCEPTION_*; the Windows handler checks that they
// agree).
namespace exception_code {
inline constexpr std::uint32_t datatype_misalignment = 0x8000'0002;
inline constexpr std::uint32_t access_violation = 0xC000'0005;
inline constexpr std::uint32_t in_page_error = 0xC000'0006;
inline constexpr std::uint32_t illegal_instruction = 0xC000'001D;
inline constexpr std::uint32_t flt_denormal_operand = 0xC000'008D;
inline constexpr std::uint32_t flt_divide_by_zero = 0xC000'008E;
inline constexpr std::uint32_t flt_inexact_result = 0xC000'008F;
inline constexpr std::uint32_t flt_invalid_operation = 0xC000'0090;
inline constexpr std::uint32_t flt_overflow = 0xC000'0091;
inline constexpr std::uint32_t flt_stack_check = 0xC000'0092;
inline constexpr std::uint32_t flt_underflow = 0xC000'0093;
inline constexpr std::uint32_t int_divide_by_zero = 0xC000'0094;
inline constexpr std::uint32_t int_overflow = 0xC000'0095;
inline constexpr std::uint32_t priv_instruction = 0xC000'0096;
inline constexpr std::uint32_t stack_overflow = 0xC000'00FD;
}  // namespace exception_code

// The fault an exception code reports; nothing for a code of no known fault,
// which the handler reports with its number instead.
[[nodiscard]] std::optional<fault> classify_exception(std::uint32_t code) noexcept;

}  // namespace lifecycle
