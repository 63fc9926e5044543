#pragma once

// What the program's behaviour fixes, pinned once for the tests and the tools
// that share tests/support, and spelled here rather than taken from the
// product's own constants: a case built from these fails when the program's
// value drifts. The process tests pin the discard limit and the dialogue's
// texts in tests/process/texts.py.

#include <cstddef>
#include <string_view>

namespace test_support::fixed {

// The most characters of a rejected answer's line that are thrown away.
inline constexpr std::size_t discard_limit = 9999;
// The longest literal an integer read accepts; a longer one is rejected.
inline constexpr std::size_t literal_limit = 255;
// The widest integer field.
inline constexpr int max_field = 255;
// The most characters put_line writes in one request with the line feed.
inline constexpr std::size_t put_line_block = 512;
// The most characters an error's message keeps.
inline constexpr std::size_t message_limit = 200;
// The message of every rejected answer.
inline constexpr std::string_view data_error = "Data Error: that is not an integer. ";

}  // namespace test_support::fixed
