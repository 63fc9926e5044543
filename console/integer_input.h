#pragma once

// Reading one integer from current_input.
//
// What a read consumes. First the blanks, tabs and line terminators (and page
// terminators on a regular file) before the number: each blank or tab adds 1
// to `col`, each line end adds 1 to `line` and sets `col` to 1, each page end
// adds 1 to `page` and sets `line` to 1. Then the longest text of this shape, each part
// taken as far as the input goes on with it:
//
//   shape    = [sign] [run10 [mark [run16] [mark]] [exp [sign] [run10]]]
//   sign     = "+" | "-"
//   mark     = "#" | ":"          (the closing one only if it equals the opening)
//   exp      = "E" | "e"
//   run10    = digit10 {digit10 | "_"}   an underscore only right after a digit
//   run16    = digit16 {digit16 | "_"}   digit16: 0-9, A-F, a-f
//
// The first character that cannot continue the shape stays unread, also when
// the read is rejected; so a line terminator after the number is never
// consumed, and a rejected answer leaves what an accepted one would.
//
// What a read accepts. The text taken must be, as a whole,
//
//   literal  = [sign] numeral [mark numeral16 mark] [exp ["+"] numeral]
//   numeral  = digit10 {["_"] digit10}   numeral16 the same of digit16
//
// with the numeral before a mark a base of 2..16 and every digit of the
// numeral16 below it, no more than literal_limit characters, and a value,
// numeral * base^exponent with the sign, within -2147483648..2147483647.
// Anything else taken is a rejected answer.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace console {

// The longest literal a read accepts: a longer one is consumed to its end all
// the same, and rejected.
inline constexpr std::size_t literal_limit = 255;

// Reads one integer from current_input. An empty result is a rejected
// answer: what was taken stays consumed. A rejection neither throws nor
// allocates. Raises END_ERROR when the input ends before a non-blank
// character, DEVICE_ERROR when the stream fails, STATUS_ERROR and MODE_ERROR.
[[nodiscard]] std::optional<std::int32_t> try_get();

}  // namespace console
