#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "lifecycle/known_faults.h"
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

[[noreturn]] void report_unknown_exception(DWORD code) noexcept {
  constexpr std::string_view prefix = "exception 0x";
  std::array<char, prefix.size() + 8> text{};
  std::copy(prefix.begin(), prefix.end(), text.begin());
  const auto [end, status] = std::to_chars(text.data() + prefix.size(), text.data() + text.size(), code, 16);
  const auto length = status == std::errc{} ? static_cast<std::size_t>(end - text.data()) : prefix.size();
  report_fault(fault{.kind = fault_kind::program_error, .message = std::string_view{text.data(), length}},
               write_to_descriptor);
}

[[noreturn]] void WINAPI report_stack_overflow(void* /*unused*/) {
  report_fault(known_faults::stack_overflow, write_to_descriptor);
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
  switch (code) {
    case CONTROL_C_EXIT:
      // An interrupt keeps the platform's default action.
      return EXCEPTION_CONTINUE_SEARCH;
    case EXCEPTION_STACK_OVERFLOW:
      report_fault(known_faults::stack_overflow, write_to_descriptor);
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      report_fault(known_faults::integer_division_by_zero, write_to_descriptor);
    case EXCEPTION_INT_OVERFLOW:
      report_fault(known_faults::integer_overflow, write_to_descriptor);
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
      report_fault(known_faults::floating_point, write_to_descriptor);
    case EXCEPTION_ACCESS_VIOLATION:
      report_fault(known_faults::invalid_memory_access, write_to_descriptor);
    case EXCEPTION_IN_PAGE_ERROR:
      report_fault(known_faults::page_not_read_in, write_to_descriptor);
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      report_fault(known_faults::misaligned_access, write_to_descriptor);
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      report_fault(known_faults::illegal_instruction, write_to_descriptor);
    case EXCEPTION_PRIV_INSTRUCTION:
      report_fault(known_faults::privileged_instruction, write_to_descriptor);
    default:
      report_unknown_exception(code);
  }
}

}  // namespace

// A write to a pipe whose reader has gone fails here; no signal comes of it.
void let_report_fail_quietly() noexcept {}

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
