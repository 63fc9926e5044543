#pragma once

#include <cstddef>

namespace driver {

// How many characters of a rejected answer's line are thrown away at the most.
inline constexpr std::size_t discard_limit = 9999;

// The handler of every rejected answer: throws away the rest of the offending
// line (at most discard_limit characters of it), then writes the message and
// a line feed. END_ERROR from the discard passes through before anything is
// written.
void handle_rejected_answer();

}  // namespace driver
