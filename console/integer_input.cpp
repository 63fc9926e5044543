#include "console/integer_input.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>

#include "console/io_errors.h"
#include "console/line_ends.h"
#include "console/text_input.h"

// A read runs in four stages: skip the blanks (load_skip), take the shape of a
// literal from the input into literal_buffer (load_integer), convert the text
// (scan_integer), and check that the conversion used every loaded character
// (check_end_of_field). The loader alone decides what is consumed; the scan
// only judges the text.
//
// Every stage reports a rejected literal as a value, never by throwing: a
// rejected answer is an everyday event, which the dialogue meets through
// try_get_int. Only get_int turns the rejection into DATA_ERROR.

namespace console {

namespace {

struct literal_buffer {
  // text[0, length) is the loaded text. The scan puts a NUL after it
  // (terminated), so that it can look at the next character without testing
  // for the end: the loader never stores a NUL, and no part of a literal
  // continues over one.
  std::array<char, literal_capacity + 1> text;
  std::size_t length = 0;
  bool overflowed = false;  // more characters were loaded than the buffer holds

  [[nodiscard]] std::string_view terminated() noexcept {
    text[length] = '\0';
    return {text.data(), length};
  }
};

// The characters that shape a literal. The scanner finds the parts of the
// text by these tests; the loader takes the characters of a numeral by the
// classes of line_ends::class_table, which must agree with them (checked
// below, with the digit tests).
constexpr bool is_sign(int ch) noexcept { return ch == '+' || ch == '-'; }
constexpr bool is_base_mark(int ch) noexcept { return ch == '#' || ch == ':'; }
constexpr bool is_exponent_mark(int ch) noexcept { return ch == 'E' || ch == 'e'; }
constexpr bool is_digit(int ch) noexcept { return ch >= '0' && ch <= '9'; }

// How many extended digits there are: 0-9 and A-F (or a-f).
constexpr std::uint8_t extended_digits = 16;

// 0..15 for an extended digit, extended_digits (no digit of any base) for any
// other character of the loaded text.
constexpr std::array<std::uint8_t, 256> make_digit_values() {
  constexpr std::string_view upper = "0123456789ABCDEF";
  constexpr std::string_view lower = "0123456789abcdef";
  std::array<std::uint8_t, 256> values{};
  values.fill(extended_digits);
  for (std::uint8_t value = 0; value < extended_digits; ++value) {
    values[static_cast<unsigned char>(upper[value])] = value;
    values[static_cast<unsigned char>(lower[value])] = value;
  }
  return values;
}
constexpr std::array<std::uint8_t, 256> digit_values = make_digit_values();

// `ch` is a character of the loaded text, 0..255.
constexpr std::uint32_t extended_digit_value(int ch) noexcept {
  return digit_values[static_cast<unsigned char>(ch)];
}

// ---------------------------------------------------------------- loading

// A literal longer than the buffer is still taken from the input in full, so
// that what stays unread does not depend on the buffer's size; the read is
// then refused, so what the buffer keeps of it does not matter.
// `length` stands for buffer.length, so that a loop can keep it in a register.
void store_in(literal_buffer& buffer, std::size_t& length, int ch) noexcept {
  if (length < literal_capacity) {
    buffer.text[length] = static_cast<char>(ch);
    ++length;
  } else {
    buffer.overflowed = true;
  }
}

void store_char(text_file& file, int ch, literal_buffer& buffer) noexcept {
  ++file.col;
  store_in(buffer, buffer.length, ch);
}

// The input of one load. A character that a step reads and does not take is
// handed to the next step, which is what pushing it back and reading it again
// would give it; only the character that ends the literal goes back into the
// stream (finish). So the input consumed and left unread is the same, at one
// push-back per read instead of one per step. End of input is not held: the
// next step reads again, as it would after taking back EOF.
class load_input {
 public:
  explicit load_input(text_file& file) noexcept : file_(file) {}

  [[nodiscard]] text_file& file() noexcept { return file_; }

  [[nodiscard]] int next() {
    if (held_ == nothing_held) {
      return line_ends::getc(file_);
    }
    const int ch = held_;
    held_ = nothing_held;
    return ch;
  }

  void hand_on(int ch) noexcept { held_ = ch == EOF ? nothing_held : ch; }

  void finish() {
    if (held_ != nothing_held) {
      const int ch = held_;
      held_ = nothing_held;
      line_ends::ungetc(ch, file_);
    }
  }

 private:
  static constexpr int nothing_held = -2;
  text_file& file_;
  int held_ = nothing_held;
};

// Takes the next character only when `accepts` it; returns the character
// taken, or EOF when none was. Inline: a read makes up to seven of these.
template <class Accepts>
inline int load(load_input& input, literal_buffer& buffer, Accepts accepts) {
  const int ch = input.next();
  if (ch != EOF && accepts(ch)) {
    store_char(input.file(), ch, buffer);
    return ch;
  }
  input.hand_on(ch);
  return EOF;
}

// A run of digits from `first` on, where an underscore is taken only right
// after a digit; the character after the run is handed on. Each character is
// stored as store_char does, with the column and the length kept in
// registers: this loop sees nearly every character of a number.
void load_run(load_input& input, literal_buffer& buffer, int first, std::uint8_t digit_classes) {
  text_file& file = input.file();
  std::uint32_t col = file.col;
  std::size_t length = buffer.length;
  bool after_digit = false;
  // read_run offers only the run's digits and underscores.
  const int ended =
      line_ends::read_run(file, first, digit_classes | line_ends::char_class::underscore, [&](int ch) {
        if (ch != '_') {
          after_digit = true;
        } else if (after_digit) {
          after_digit = false;
        } else {
          return false;
        }
        ++col;
        store_in(buffer, length, ch);
        return true;
      });
  file.col = col;
  buffer.length = length;
  input.hand_on(ended);
}

// A run of decimal digits; false when there is not even one.
bool load_digits(load_input& input, literal_buffer& buffer) {
  const int ch = input.next();
  if (!is_digit(ch)) {
    input.hand_on(ch);
    return false;
  }
  load_run(input, buffer, ch, line_ends::char_class::digit);
  return true;
}

// As load_digits with extended digits, but the run may be empty.
void load_extended_digits(load_input& input, literal_buffer& buffer) {
  load_run(input, buffer, input.next(),
           line_ends::char_class::digit | line_ends::char_class::extended_letter);
}

void load_literal(load_input& input, literal_buffer& buffer) {
  load(input, buffer, is_sign);
  if (!load_digits(input, buffer)) {
    return;
  }
  if (const int mark = load(input, buffer, is_base_mark); mark != EOF) {
    load_extended_digits(input, buffer);
    load(input, buffer, [mark](int ch) { return ch == mark; });
  }
  if (load(input, buffer, is_exponent_mark) != EOF) {
    load(input, buffer, is_sign);
    load_digits(input, buffer);
  }
}

// Passes over blanks, tabs and terminators; the first other character goes
// straight to the loader instead of back into the stream.
void load_skip(load_input& input) { input.hand_on(skip_blanks(input.file())); }

void load_integer(text_file& file, literal_buffer& buffer) {
  load_input input(file);
  load_skip(input);
  load_literal(input, buffer);
  input.finish();
}

// ---------------------------------------------------------------- scanning
//
// The loader hands the scanner only text of this shape (brackets: optional):
//   [sign]
//   [sign] numeral [mark extended-numeral [same mark]] [E [sign] [numeral]]
// where a numeral is a digit, then digits and single underscores each right
// after a digit (so it may end in an underscore), and an extended numeral the
// same with extended digits, possibly empty. The scanner asserts that shape
// where it relies on it and judges only what it leaves open: an underscore
// must be followed by a digit, the parts must be complete, the base and the
// digits must agree, and the value must fit.
//
// Every failure refuses the whole read, and the loader has already decided
// what is consumed, so the scan stops at the first one. Where a literal ends
// before the text does (a base mark with no extended digit after it), the
// scan leaves the rest for check_end_of_field to refuse.
//
// A magnitude is refused as soon as any next digit, even 0, would take it
// past 2147483648, the largest magnitude of a value: magnitudes never fall as
// digits and the exponent are applied, so such a read would be refused in
// the end all the same. (The one numeral whose magnitude is not the value's,
// the base before a based part, is refused anyway past 16.) So a magnitude
// never needs more than 32 bits, and the test for each digit is one
// comparison with a limit looked up per base, not divided out per digit.
constexpr std::uint32_t max_value_magnitude = std::uint32_t{1} << 31;
static_assert(max_value_magnitude - 1 == std::uint32_t{INT32_MAX});

// The largest magnitude that may take a digit of `base`, per base.
constexpr std::array<std::uint32_t, 17> make_max_for_a_digit() {
  std::array<std::uint32_t, 17> limits{};
  for (std::uint32_t base = 2; base <= 16; ++base) {
    limits[base] = max_value_magnitude / base;
  }
  return limits;
}
constexpr std::array<std::uint32_t, 17> max_for_a_digit = make_max_for_a_digit();

// What the limits promise, which fixes each one: a magnitude at its base's
// limit may still lead to a value, one past it cannot (so refusing it at once
// changes no answer), and one at the limit takes any digit within 32 bits.
static_assert([] {
  for (std::size_t index = 2; index <= 16; ++index) {
    const std::uint64_t base = index;
    const std::uint64_t limit = max_for_a_digit[index];
    if (limit * base > max_value_magnitude || (limit + 1) * base <= max_value_magnitude ||
        limit * base + (base - 1) > std::numeric_limits<std::uint32_t>::max()) {
      return false;
    }
  }
  return true;
}());

// magnitude := base * magnitude + digit; false when the read is to be refused
// because the value cannot fit.
[[nodiscard]] constexpr bool accumulate_digit(std::uint32_t& magnitude, std::uint32_t base,
                                              std::uint32_t digit) noexcept {
  if (magnitude > max_for_a_digit[base]) [[unlikely]] {
    return false;
  }
  magnitude = magnitude * base + digit;
  return true;
}

// The loaded text, followed by a NUL, and the position of the next character
// to scan, which never passes the NUL.
struct scan_state {
  std::string_view text;
  std::size_t at = 0;

  [[nodiscard]] bool at_end() const noexcept { return at == text.size(); }
  // The character at `position`; NUL at the end.
  [[nodiscard]] int char_at(std::size_t position) const noexcept {
    assert(position <= text.size());
    return static_cast<unsigned char>(text.data()[position]);
  }
  // The character at the position, or `ahead` places after it.
  [[nodiscard]] int peek(std::size_t ahead = 0) const noexcept { return char_at(at + ahead); }
};

// Whether the text starts with "-" (a sign is skipped). The loader puts a
// digit after any sign but the last character.
[[nodiscard]] std::optional<bool> scan_sign(scan_state& scan) noexcept {
  if (scan.at_end()) {
    return std::nullopt;
  }
  const int first = scan.peek();
  if (!is_sign(first)) {
    return false;
  }
  ++scan.at;
  if (scan.at_end()) {
    return std::nullopt;
  }
  assert(is_digit(scan.peek()));
  return first == '-';
}

// The kinds of numeral: decimal digits, or extended digits 0-9, A-F, a-f.
enum class numeral_kind : std::uint8_t { decimal, extended };

// The value of `ch` as a digit of `kind`: at least the kind's number of
// digits (10, or extended_digits) for any other character. A decimal digit's value is worked out rather than looked
// up: most numerals are decimal, and their loop is shorter without the load.
template <numeral_kind kind>
[[nodiscard]] constexpr std::uint32_t digit_value(int ch) noexcept {
  if constexpr (kind == numeral_kind::decimal) {
    return static_cast<std::uint32_t>(ch - '0');  // wraps round for a character below '0'
  } else {
    return extended_digit_value(ch);
  }
}

template <numeral_kind kind>
[[nodiscard]] constexpr bool is_digit_of(int ch) noexcept {
  if constexpr (kind == numeral_kind::decimal) {
    return is_digit(ch);
  } else {
    return digit_value<kind>(ch) < extended_digits;
  }
}

// The loader and the scanner see the same digits and underscores in every
// character, or the scanner would be handed text it cannot judge.
static_assert([] {
  namespace classes = line_ends::char_class;
  for (int ch = 0; ch <= 255; ++ch) {
    const std::uint8_t found = line_ends::classes_of(ch);
    if (is_digit(ch) != ((found & classes::digit) != 0) ||
        is_digit_of<numeral_kind::extended>(ch) != ((found & (classes::digit | classes::extended_letter)) != 0) ||
        (ch == '_') != ((found & classes::underscore) != 0) ||
        (digit_value<numeral_kind::decimal>(ch) < 10) != is_digit(ch)) {
      return false;
    }
  }
  return true;
}());

// A numeral of `kind` in `base` at the position, which the loader guarantees
// starts with a digit of that kind: its digits with their single
// underscores, up to the first other character. Fails on an underscore with
// no digit after it, a digit not below the base, and a magnitude that no
// value can have. A template, so that a decimal numeral's base is a constant.
template <numeral_kind kind>
[[nodiscard]] std::optional<std::uint32_t> scan_numeral(scan_state& scan, std::uint32_t base) noexcept {
  assert(is_digit_of<kind>(scan.peek()));
  std::uint32_t magnitude = 0;
  // A position of its own, so that the loop keeps it in a register; a
  // failure refuses the whole read, so only success hands it back.
  std::size_t at = scan.at;
  for (;; ++at) {
    const int ch = scan.char_at(at);
    if (is_digit_of<kind>(ch)) [[likely]] {
      const std::uint32_t digit = digit_value<kind>(ch);
      // Every decimal digit is below 10, the base of a decimal numeral.
      if ((kind == numeral_kind::extended && digit >= base) || !accumulate_digit(magnitude, base, digit)) {
        return std::nullopt;
      }
    } else if (ch != '_') {
      scan.at = at;
      return magnitude;
    } else if (!is_digit_of<kind>(scan.char_at(at + 1))) {  // an underscore needs a digit after it
      return std::nullopt;
    }
  }
}

// The based part from its opening mark at the position, which an extended
// digit follows, with the decimal numeral before it as the base: its value,
// or nothing when the closing mark is missing, the base is outside 2..16 or
// a digit is not below it.
[[nodiscard]] std::optional<std::uint32_t> scan_based_part(scan_state& scan, std::uint32_t base) noexcept {
  const int mark = scan.peek();
  ++scan.at;
  if (base < 2 || base > 16) {
    return std::nullopt;
  }
  const auto magnitude = scan_numeral<numeral_kind::extended>(scan, base);
  if (!magnitude || scan.peek() != mark) {
    return std::nullopt;
  }
  ++scan.at;
  return magnitude;
}

// The exponent from its letter at the position: "+" or no sign, then a
// decimal numeral. Fails without such a numeral (an integer takes no
// negative exponent, and the loaded letter would be left over) and on an
// underscore with no digit after it. Values past 99 are all the same to
// apply_exponent, so the exponent stops growing there.
[[nodiscard]] std::optional<std::uint32_t> scan_exponent(scan_state& scan) noexcept {
  ++scan.at;
  if (scan.peek() == '+') {
    ++scan.at;
  }
  if (!is_digit(scan.peek())) {
    // The loader puts nothing after the letter and a "+" but digits: here
    // the text has ended, or a "-" follows the letter.
    assert(scan.at_end() || scan.peek() == '-');
    return std::nullopt;
  }
  std::uint32_t exponent = 0;
  for (;;) {
    exponent = std::min<std::uint32_t>(10 * exponent + digit_value<numeral_kind::decimal>(scan.peek()), 100);
    ++scan.at;
    if (scan.peek() == '_') {
      ++scan.at;
      if (!is_digit(scan.peek())) {  // an underscore needs a digit after it
        return std::nullopt;
      }
    } else if (scan.at_end()) {
      return exponent;
    }
    // The exponent's numeral is the last thing the loader takes.
    assert(is_digit(scan.peek()));
  }
}

// magnitude * base^exponent by repeated multiplication; false when the
// magnitude grows past any value's, which any magnitude but 0 does within 32
// steps.
[[nodiscard]] bool apply_exponent(std::uint32_t& magnitude, std::uint32_t base,
                                  std::uint32_t exponent) noexcept {
  for (std::uint32_t step = 0; step < exponent && magnitude != 0; ++step) {
    if (!accumulate_digit(magnitude, base, 0)) {
      return false;
    }
  }
  return true;
}

// The numeral at the position (a digit), its based part and its exponent.
[[nodiscard]] std::optional<std::uint32_t> scan_raw_unsigned(scan_state& scan) noexcept {
  auto magnitude = scan_numeral<numeral_kind::decimal>(scan, 10);
  if (!magnitude) {
    return std::nullopt;
  }
  std::uint32_t base = 10;
  // A mark without an extended digit after it is left over.
  if (is_base_mark(scan.peek()) && is_digit_of<numeral_kind::extended>(scan.peek(1))) {
    base = *magnitude;
    magnitude = scan_based_part(scan, base);
    if (!magnitude) {
      return std::nullopt;
    }
  }
  if (is_exponent_mark(scan.peek())) {
    const auto exponent = scan_exponent(scan);
    if (!exponent || !apply_exponent(*magnitude, base, *exponent)) {
      return std::nullopt;
    }
  }
  return magnitude;
}

[[nodiscard]] std::optional<std::int32_t> scan_integer(scan_state& scan) noexcept {
  const auto negative = scan_sign(scan);
  if (!negative) {
    return std::nullopt;
  }
  const auto magnitude = scan_raw_unsigned(scan);
  if (!magnitude) {
    return std::nullopt;
  }
  if (*magnitude < max_value_magnitude) {
    const auto value = static_cast<std::int32_t>(*magnitude);
    return *negative ? -value : value;
  }
  if (*negative && *magnitude == max_value_magnitude) {
    return INT32_MIN;
  }
  return std::nullopt;
}

// Not a single loaded character may be left over by the scan.
[[nodiscard]] bool check_end_of_field(const scan_state& scan) noexcept { return scan.at_end(); }

}  // namespace

std::optional<std::int32_t> try_get_int(text_file& file) {
  literal_buffer buffer;
  load_integer(file, buffer);
  if (buffer.overflowed) {
    return std::nullopt;
  }
  scan_state scan{.text = buffer.terminated()};
  const auto value = scan_integer(scan);
  if (!value || !check_end_of_field(scan)) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::int32_t> try_get() { return try_get_int(*current_input); }

std::int32_t get_int(text_file& file) {
  const auto value = try_get_int(file);
  if (!value) {
    throw DATA_ERROR(errors::location_tag::here());
  }
  return *value;
}

std::int32_t get() { return get_int(*current_input); }

}  // namespace console
