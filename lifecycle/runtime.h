#pragma once

// The frame around the dialogue: start-up, orderly shutdown, the exit status,
// and the report of an error that no handler caught.
//
// The report on standard error is: a line feed, "raised ", the error kind's
// full name, then " : " and the message when there is one, and a line feed.
// Carriage returns in it are left out.

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "errors/error_kinds.h"

namespace lifecycle {

// The status the process entry returns; nothing changes it from 0.
extern std::int32_t exit_status;

// Keeps the process's arguments and environment; the program asks nothing of them.
void record_arguments(int count, char** arguments, char** environment) noexcept;

// Installs the fault handler, then sets up the standard files (standard
// output and standard error unbuffered).
void init_runtime() noexcept;

// Closes every open file, the most recent first, ending an unfinished output
// line with one line feed. Runs at most once; later calls return at once. A
// line feed the stream refuses raises DEVICE_ERROR after all files are closed.
void finalize_runtime();

// Shutdown, the report, and exit status 1. Never returns.
[[noreturn]] void last_chance_handler(const errors::error& error) noexcept;

// Writes `text` character by character to the C library's standard error
// stream, leaving out carriage returns; standard_error's counters stay as they are.
void to_stderr(std::string_view text) noexcept;

// Writes `text` straight to the descriptor under `stream`, bypassing the C
// stream, as a fault handler must.
using raw_writer = void (*)(std::FILE* stream, std::string_view text) noexcept;

// The end of a run cut short by a processor fault: the shutdown (unless it
// already began) and the report, both through `write`, then exit status 1
// without the C library's exit processing. Safe in a signal handler.
[[noreturn]] void report_fault(const errors::error& fault, raw_writer write) noexcept;

}  // namespace lifecycle
