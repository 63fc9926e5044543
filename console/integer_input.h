#pragma once

// Reading one integer from a console text file.
//
// After any blanks, tabs and line terminators (and page terminators on a
// regular file), an integer is an optional "+" or "-"; a decimal numeral whose
// digits may be separated by single underscores; optionally a based part,
// "#" or ":", an extended numeral (digits 0-9, A-F, a-f, single underscores)
// and the same mark again, where the decimal numeral is the base (2..16); and
// optionally an exponent, "E" or "e", an optional "+" and a decimal numeral.
// The magnitude must stay within 0..4294967295 at every step and the value
// must lie in -2147483648..2147483647.
//
// What is consumed: the blanks and terminators before the number, then the
// characters that continue the shape of a literal, each part as far as the
// input goes on with it: a sign; then, only if a digit follows, digits with
// single underscores, each right after a digit; a base mark, extended digits
// with underscores in the same way, and the same mark; an exponent letter, a
// sign, and digits with underscores. The first character that cannot continue
// the shape stays unread, also when the read is refused; so a line terminator
// after the number is never consumed.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "console/text_file.h"

namespace console {

// The longest literal a read judges: a longer one is consumed to its end all
// the same, and refused.
inline constexpr std::size_t literal_capacity = 255;

// Reads one integer from current_input, consuming exactly what get does. An
// empty result is a rejected answer: the loaded text is not an integer or does
// not fit, and what was loaded stays consumed. A rejection neither throws nor
// allocates. Raises END_ERROR when the input ends before a non-blank
// character, DEVICE_ERROR when the stream fails.
[[nodiscard]] std::optional<std::int32_t> try_get();

// The same, from `file`.
[[nodiscard]] std::optional<std::int32_t> try_get_int(text_file& file);

// What get and get_int raise for a rejected answer: DATA_ERROR, tagged with
// its raising statement in a source file.
[[noreturn]] void raise_data_error();

// Reads one integer from current_input as try_get does, but raises DATA_ERROR
// for a rejected answer (what was loaded stays consumed),
// END_ERROR when the input ends before a non-blank character, DEVICE_ERROR
// when the stream fails. Never raises CONSTRAINT_ERROR.
[[nodiscard]] std::int32_t get();

// The same, from `file`. Inline, so that the read makes one call, not two.
[[nodiscard]] inline std::int32_t get_int(text_file& file) {
  const auto value = try_get_int(file);
  if (!value) {
    raise_data_error();
  }
  return *value;
}

}  // namespace console
