#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string_view>

#include "lifecycle/fault_handler.h"
#include "lifecycle/report.h"

// A fault reaches the process-wide filter for unhandled exceptions, which ends
// the run itself: the report goes out through _write and the process exits,
// so no C++ exception is thrown across the system's exception dispatch.
//
// Stack exhaustion is caught earlier, by a vectored handler, because the
// system dispatches it on the little stack that is left (Wine leaves about
// 2 KiB whatever SetThreadStackGuarantee asked for). That handler moves to a
// fiber made at start-up, whose own stack the report then uses.

namespace lifecycle {

namespace {

// Stack the system keeps back for the filter when the thread's stack is
// exhausted; without it only a page or so is left, too little for the report.
constexpr ULONG stack_kept_for_overflow = 64 * 1024;
constexpr SIZE_T report_stack_size = 64 * 1024;

void* report_fiber = nullptr;

// The descriptor stays in text mode, so each LF of the report reaches the
// file as CR LF, just as the C stream writes it.
void write_to_descriptor(std::FILE* stream, std::string_view text) noexcept {
  const int descriptor = _fileno(stream);
  constexpr std::size_t largest_write = 4096;
  while (!text.empty()) {
    const auto chunk = static_cast<unsigned>(std::min(text.size(), largest_write));
    const int written = _write(descriptor, text.data(), chunk);
    if (written <= 0) {
      return;
    }
    text.remove_prefix(std::min(text.size(), static_cast<std::size_t>(written)));
  }
}

// The exceptions of known faults, as their reports name them.
struct known_exception {
  DWORD code;
  fault reported;
};
constexpr fault floating_point_fault{fault_kind::constraint_error, "floating-point fault"};
constexpr std::array known_exceptions{
    known_exception{EXCEPTION_STACK_OVERFLOW, {fault_kind::storage_error, "stack overflow"}},
    known_exception{EXCEPTION_INT_DIVIDE_BY_ZERO, {fault_kind::constraint_error, "integer division by zero"}},
    known_exception{EXCEPTION_INT_OVERFLOW, {fault_kind::constraint_error, "integer overflow"}},
    known_exception{EXCEPTION_FLT_DENORMAL_OPERAND, floating_point_fault},
    known_exception{EXCEPTION_FLT_DIVIDE_BY_ZERO, floating_point_fault},
    known_exception{EXCEPTION_FLT_INEXACT_RESULT, floating_point_fault},
    known_exception{EXCEPTION_FLT_INVALID_OPERATION, floating_point_fault},
    known_exception{EXCEPTION_FLT_OVERFLOW, floating_point_fault},
    known_exception{EXCEPTION_FLT_STACK_CHECK, floating_point_fault},
    known_exception{EXCEPTION_FLT_UNDERFLOW, floating_point_fault},
    known_exception{EXCEPTION_ACCESS_VIOLATION, {fault_kind::program_error, "invalid memory access"}},
    known_exception{EXCEPTION_IN_PAGE_ERROR, {fault_kind::program_error, "page could not be read in"}},
    known_exception{EXCEPTION_DATATYPE_MISALIGNMENT, {fault_kind::program_error, "misaligned data access"}},
    known_exception{EXCEPTION_ILLEGAL_INSTRUCTION, {fault_kind::program_error, "illegal instruction"}},
    known_exception{EXCEPTION_PRIV_INSTRUCTION, {fault_kind::program_error, "privileged instruction"}},
};

// What an exception code is reported as; nothing for a code of no known
// fault, which is reported with its number instead.
std::optional<fault> classify_exception(DWORD code) noexcept {
  const auto* const found = std::find_if(known_exceptions.begin(), known_exceptions.end(),
                                         [code](const known_exception& known) { return known.code == code; });
  if (found == known_exceptions.end()) {
    return std::nullopt;
  }
  return found->reported;
}

[[noreturn]] void report_unknown_exception(DWORD code) noexcept {
  constexpr std::string_view prefix = "exception 0x";
  std::array<char, prefix.size() + 8> text{};
  std::copy(prefix.begin(), prefix.end(), text.begin());
  const auto [end, status] = std::to_chars(text.data() + prefix.size(), text.data() + text.size(), code, 16);
  const auto length = status == std::errc{} ? static_cast<std::size_t>(end - text.data()) : prefix.size();
  report_fault(fault{fault_kind::program_error, std::string_view{text.data(), length}}, write_to_descriptor);
}

[[noreturn]] void WINAPI report_stack_overflow(void* /*unused*/) {
  report_fault(*classify_exception(EXCEPTION_STACK_OVERFLOW), write_to_descriptor);
}

LONG WINAPI on_stack_overflow(EXCEPTION_POINTERS* exception) {
  if (exception->ExceptionRecord->ExceptionCode != EXCEPTION_STACK_OVERFLOW) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (report_fiber != nullptr) {
    SwitchToFiber(report_fiber);
  }
  report_stack_overflow(nullptr);
}

LONG WINAPI on_unhandled_exception(EXCEPTION_POINTERS* exception) {
  const DWORD code = exception->ExceptionRecord->ExceptionCode;
  if (code == CONTROL_C_EXIT) {
    // An interrupt keeps the platform's default action.
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (const std::optional<fault> known = classify_exception(code)) {
    report_fault(*known, write_to_descriptor);
  }
  report_unknown_exception(code);
}

}  // namespace

void install_fault_handler() noexcept {
  ULONG kept = stack_kept_for_overflow;
  SetThreadStackGuarantee(&kept);
  if (ConvertThreadToFiber(nullptr) != nullptr) {
    report_fiber = CreateFiber(report_stack_size, report_stack_overflow, nullptr);
  }
  AddVectoredExceptionHandler(1, on_stack_overflow);
  SetUnhandledExceptionFilter(on_unhandled_exception);
}

}  // namespace lifecycle
