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
inline constexpr std::uint32_t datatype_misalignment = 0x80000002;
inline constexpr std::uint32_t access_violation = 0xC0000005;
inline constexpr std::uint32_t in_page_error = 0xC0000006;
inline constexpr std::uint32_t illegal_instruction = 0xC000001D;
inline constexpr std::uint32_t flt_denormal_operand = 0xC000008D;
inline constexpr std::uint32_t flt_divide_by_zero = 0xC000008E;
inline constexpr std::uint32_t flt_inexact_result = 0xC000008F;
inline constexpr std::uint32_t flt_invalid_operation = 0xC0000090;
inline constexpr std::uint32_t flt_overflow = 0xC0000091;
inline constexpr std::uint32_t flt_stack_check = 0xC0000092;
inline constexpr std::uint32_t flt_underflow = 0xC0000093;
inline constexpr std::uint32_t int_divide_by_zero = 0xC0000094;
inline constexpr std::uint32_t int_overflow = 0xC0000095;
inline constexpr std::uint32_t priv_instruction = 0xC0000096;
inline constexpr std::uint32_t stack_overflow = 0xC00000FD;
}  // namespace exception_code

// The fault an exception code reports; nothing for a code of no known fault,
// which the handler reports with its number instead.
[[nodiscard]] std::optional<fault> classify_exception(std::uint32_t code) noexcept;

}  // namespace lifecycle
