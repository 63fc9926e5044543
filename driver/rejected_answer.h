#pragma once

namespace driver {

// The handler of every rejected answer: throws away the rest of the offending
// line (at most discard_limit characters of it, driver/discard_limit.h), then
// writes the message and a line feed. END_ERROR from the discard passes
// through before anything is written.
void handle_rejected_answer();

}  // namespace driver
