#include "lifecycle/runtime.h"

#include <cstdlib>
#include <optional>
#include <utility>

#include "console/io_errors.h"
#include "console/standard_files.h"
#include "console/text_output.h"
#include "lifecycle/report.h"

namespace lifecycle {

std::int32_t exit_status = 0;

namespace {

// The argument count, the argument vector and the environment that the
// process entry received, where a query of the command line would look.
// Nothing reads them: the program takes no argument and no variable.
struct command_line {
  int count = 0;
  char** arguments = nullptr;
  char** environment = nullptr;
};

command_line recorded_command_line;
bool shutdown_started = false;

// The report leaves out every carriage return that a name or a message may
// hold, whichever way it is written.
template <typename Emit>
void emit_without_cr(std::string_view text, Emit emit) noexcept {
  while (!text.empty()) {
    const std::size_t cr = text.find('\r');
    emit(text.substr(0, cr));
    text.remove_prefix(cr == std::string_view::npos ? text.size() : cr + 1);
  }
}

template <typename Emit>
void write_report(const errors::error& error, Emit emit) noexcept {
  emit("\n");
  emit("raised ");
  emit_without_cr(error.full_name(), emit);
  if (!error.message().empty()) {
    emit(" : ");
    emit_without_cr(error.message(), emit);
  }
  emit("\n");
}

[[noreturn]] void report_error(const errors::error& fault, raw_writer write) noexcept {
  if (!std::exchange(shutdown_started, true)) {
    for (const console::text_file* const file : console::closing_order) {
      if (file->stream != nullptr && console::line_unfinished(*file)) {
        write(file->stream, "\n");
      }
    }
  }
  let_report_fail_quietly();
  write_report(fault, [write](std::string_view text) { write(stderr, text); });
  std::_Exit(1);
}

// Writes `text` character by character to the C library's standard error
// stream; standard_error's counters stay as they are.
void to_stderr(std::string_view text) noexcept {
  for (const char ch : text) {
    // Standard error is the last place to report to; should it refuse the
    // report, the exit status still says the run failed.
    static_cast<void>(std::fputc(ch, stderr));
  }
}

}  // namespace

void record_arguments(int count, char** arguments, char** environment) noexcept {
  recorded_command_line = {count, arguments, environment};
}

void init_runtime() noexcept {
  install_fault_handler();
  console::set_up_standard_files();
}

void finalize_runtime() {
  if (std::exchange(shutdown_started, true)) {
    return;
  }
  // Every file is closed, whichever line end is refused; the first refusal
  // is raised after the last.
  std::optional<console::DEVICE_ERROR> refused;
  for (console::text_file* const file : console::closing_order) {
    if (file->stream == nullptr) {
      continue;
    }
    try {
      console::close(*file);
    } catch (const console::DEVICE_ERROR& error) {
      if (!refused) {
        refused = error;
      }
    }
  }
  if (refused) {
    throw console::DEVICE_ERROR(*refused);
  }
}

void last_chance_handler(const errors::error& error) noexcept {
  try {
    finalize_runtime();
  } catch (const errors::error&) {
    // A line end that could not be written matters less than the report of
    // the error that ended the run.
  }
  let_report_fail_quietly();
  write_report(error, to_stderr);
  std::exit(1);
}

void report_fault(const fault& what, raw_writer write) noexcept {
  switch (what.kind) {
    case fault_kind::storage_error:
      report_error(errors::STORAGE_ERROR(what.message), write);
    case fault_kind::constraint_error:
      report_error(errors::CONSTRAINT_ERROR(what.message), write);
    case fault_kind::program_error:
      break;
  }
  report_error(errors::PROGRAM_ERROR(what.message), write);
}

}  // namespace lifecycle
