#pragma once

// The three standard files from start-up to shutdown: their set-up, the
// order in which shutdown closes them, and closing one.

#include <array>

#include "console/text_file.h"

namespace console {

// Sets up the three standard records on the C library's standard streams
// (current_input, current_output and current_error name them), then makes
// standard output and standard error unbuffered.
void set_up_standard_files() noexcept;

// The open files as shutdown closes them, the most recently set up first.
inline constexpr std::array<text_file*, 3> closing_order{&standard_error, &standard_output, &standard_input};

// Gives back what an input file's reader holds, ends an unfinished output line
// (terminate_line) and marks the file closed; the stream stays open for the C
// library's exit processing. Raises STATUS_ERROR when the file is not open and
// DEVICE_ERROR when the line end is refused, the file closed all the same.
void close(text_file& file);

}  // namespace console
