#pragma once

#include <array>
#include <cstdint>

#include "driver/discard_capacity.h"

namespace driver {

// Scratch space into which the rest of a bad line is read and thrown away.
using discard_buffer = std::array<char, discard_capacity>;

// The handler of every rejected answer: throws away the rest of the offending
// line (at most item.size() characters of it), then writes the message and a
// line feed. END_ERROR from the discard passes through before anything is written.
void report_data_error(discard_buffer& item);

}  // namespace driver
