#pragma once

#include <array>
#include <string_view>

namespace driver {

inline constexpr std::string_view data_error_message = "Data Error: that is not an integer. ";

// Scratch space into which the rest of a bad line is read and thrown away.
using discard_buffer = std::array<char, 9999>;

// Throws away the rest of the offending line, then says why.
void report_data_error(discard_buffer& item);

}  // namespace driver
