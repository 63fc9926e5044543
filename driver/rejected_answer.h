#pragma once

#include <array>
#include <cstdint>

#include "driver/discard_capacity.h"

namespace driver {

// Scratch space into which the rest of a rejected answer's line is read and
// thrown away. get_list and the main procedure each keep their own, so that
// get_list takes nothing from its caller but the list.
using discard_buffer = std::array<char, discard_capacity>;

// The handler of every rejected answer: throws away the rest of the offending
// line (at most item.size() characters of it), then writes the message and a
// line feed. END_ERROR from the discard passes through before anything is written.
void handle_rejected_answer(discard_buffer& item);

}  // namespace driver
