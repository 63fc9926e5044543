#pragma once

// Every text the dialogue writes, with the widths of its two integer fields.
// The benchmark's floor and the dialogue fuzzer take them from here as well,
// so that a text is changed in one place.

#include <string_view>

namespace driver::texts {

inline constexpr std::string_view banner = "This program will create and search through a list.";
inline constexpr std::string_view count_question = "Enter number of test elements (0-10).";
inline constexpr std::string_view data_error = "Data Error: that is not an integer. ";
// A refused count: constraint_start, the count in count_width columns,
// constraint_end.
inline constexpr std::string_view constraint_start = "Constraint Error: ";
inline constexpr int count_width = 4;
inline constexpr std::string_view constraint_end = " is not in the range 0-10. ";
inline constexpr std::string_view elements_question = "Enter the test elements, one per line.";
inline constexpr std::string_view search_question = "Input value for which to search: ";
// A match: found, then its location in location_width columns.
inline constexpr std::string_view found = "Search value found at location ";
inline constexpr int location_width = 2;
inline constexpr std::string_view not_found = "Search value not found in list";
inline constexpr std::string_view closing = "This program has ended normally.";

}  // namespace driver::texts
