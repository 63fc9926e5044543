#pragma once

// The frame around the dialogue: start-up, orderly shutdown, the exit status,
// and the report of an error that no handler caught.
//
// The report on standard error is: a line feed, "raised ", the error kind's
// full name, then " : " and the message when there is one, and a line feed.
// Carriage returns in it are left out.

#include <cstdint>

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

}  // namespace lifecycle
