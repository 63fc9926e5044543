#include "console/integer_input.h"

#include <array>
#include <cstddef>
#include <cstdio>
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

constexpr std::size_t literal_capacity = 255;
constexpr std::uint32_t max_magnitude = 4294967295U;

struct literal_buffer {
  std::array<char, literal_capacity> text;  // only text[0, length) is ever read
  std::size_t length = 0;
  bool overflowed = false;  // more characters were stored than the buffer holds

  [[nodiscard]] std::string_view view() const noexcept { return {text.data(), length}; }
  [[nodiscard]] int last_stored() const noexcept {
    return length == 0 ? EOF : static_cast<unsigned char>(text[length - 1]);
  }
};

constexpr bool is_digit(int ch) noexcept { return ch >= '0' && ch <= '9'; }

constexpr int extended_digit_value(int ch) noexcept {
  if (is_digit(ch)) {
    return ch - '0';
  }
  if (ch >= 'A' && ch <= 'F') {
    return ch - 'A' + 10;
  }
  if (ch >= 'a' && ch <= 'f') {
    return ch - 'a' + 10;
  }
  return -1;
}

constexpr bool is_extended_digit(int ch) noexcept { return extended_digit_value(ch) >= 0; }

constexpr std::uint32_t digit_value(char ch) noexcept { return static_cast<std::uint32_t>(ch - '0'); }

// ---------------------------------------------------------------- loading

// A literal longer than the buffer is still taken from the input in full, so
// that what stays unread does not depend on the buffer's size; the buffer
// keeps its first characters and the last one, and the read is refused.
// `length` stands for buffer.length, so that a loop can keep it in a register.
void store_in(literal_buffer& buffer, std::size_t& length, int ch) noexcept {
  if (length < literal_capacity) {
    buffer.text[length] = static_cast<char>(ch);
    ++length;
  } else {
    buffer.text[literal_capacity - 1] = static_cast<char>(ch);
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

// Takes the next character only when it is `accepted` or `alternative`.
// Inline: a read makes up to seven of these steps.
inline bool load(load_input& input, literal_buffer& buffer, int accepted, int alternative) {
  const int ch = input.next();
  if (ch != EOF && (ch == accepted || ch == alternative)) {
    store_char(input.file(), ch, buffer);
    return true;
  }
  input.hand_on(ch);
  return false;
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
  load(input, buffer, '+', '-');
  if (!load_digits(input, buffer)) {
    return;
  }
  if (load(input, buffer, '#', ':')) {
    const int mark = buffer.last_stored();
    load_extended_digits(input, buffer);
    load(input, buffer, mark, mark);
  }
  if (load(input, buffer, 'E', 'e')) {
    load(input, buffer, '+', '-');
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
// Positions count from 0; a position at or past text.size() is past the last
// character.

struct sign_part {
  bool negative = false;
  std::size_t start = 0;  // where the sign, or the first digit, stands
};

std::optional<sign_part> scan_sign(std::string_view text, std::size_t& position) {
  if (position >= text.size()) {
    return std::nullopt;
  }
  while (text[position] == ' ') {
    ++position;
    if (position >= text.size()) {
      return std::nullopt;
    }
  }
  sign_part sign{.negative = false, .start = position};
  if (text[position] == '-' || text[position] == '+') {
    sign.negative = text[position] == '-';
    ++position;
    if (position >= text.size()) {
      position = sign.start;
      return std::nullopt;
    }
  }
  return sign;
}

// The position after a valid underscore: the digit that must follow it.
std::optional<std::size_t> scan_underscore(std::string_view text, std::size_t underscore,
                                           bool extended_digits_allowed) {
  const std::size_t next = underscore + 1;
  if (next >= text.size()) {
    return std::nullopt;
  }
  const int ch = static_cast<unsigned char>(text[next]);
  if (is_digit(ch) || (extended_digits_allowed && is_extended_digit(ch))) {
    return next;
  }
  return std::nullopt;
}

// magnitude := base * magnitude + digit, for any base 2..16 (10 for a decimal
// numeral). Past 4294967295 the magnitude stops growing and `overflow` is set;
// between the two limits the product wraps, and the wrapped value is below
// the second limit exactly when it overflowed. A digit not below the base
// only sets `overflow`.
void accumulate_digit(std::uint32_t& magnitude, bool& overflow, std::uint32_t base,
                      std::uint32_t digit) noexcept {
  const auto safe_limit = static_cast<std::uint32_t>(((std::uint64_t{1} << 32U) - base) / base);
  if (digit >= base || (magnitude > safe_limit && magnitude > max_magnitude / base)) {
    overflow = true;
    return;
  }
  const bool may_wrap = magnitude > safe_limit;
  magnitude = base * magnitude + digit;
  if (may_wrap && magnitude < max_magnitude / base) {
    overflow = true;
  }
}

// The based part from its opening mark at `position`. An empty optional means
// the literal fails at once; a base outside 2..16 or a digit not below the
// base only set `overflow`. When no extended digit follows the mark, the
// literal ends before the mark and its value stays the decimal numeral.
std::optional<std::uint32_t> scan_based_part(std::string_view text, std::size_t& position,
                                             std::uint32_t& base, bool& overflow) {
  const char mark = text[position];
  if (base < 2 || base > 16) {
    overflow = true;
    base = 16;
  }
  std::uint32_t magnitude = 0;
  std::size_t at = position + 1;
  for (;;) {
    const int value = extended_digit_value(text[at]);
    if (value < 0) {
      return base;
    }
    accumulate_digit(magnitude, overflow, base, static_cast<std::uint32_t>(value));
    ++at;
    if (at >= text.size()) {
      return std::nullopt;
    }
    if (text[at] == mark) {
      position = at + 1;
      return magnitude;
    }
    if (text[at] == '_') {
      const auto digit = scan_underscore(text, at, true);
      if (!digit) {
        return std::nullopt;
      }
      at = *digit;
    }
  }
}

// The exponent at `position`, or 0 with `position` unchanged when none is
// there. An integer takes no negative exponent. Fails on a bad underscore.
std::optional<std::int32_t> scan_exponent(std::string_view text, std::size_t& position) {
  std::size_t at = position;
  if (at + 1 >= text.size() || (text[at] != 'E' && text[at] != 'e')) {
    return 0;
  }
  ++at;
  if (text[at] == '+') {
    ++at;
    if (at >= text.size()) {
      return 0;
    }
  } else if (text[at] == '-') {
    return 0;
  }
  if (!is_digit(text[at])) {
    return 0;
  }
  std::int32_t exponent = 0;
  for (;;) {
    if (exponent <= 214748363) {
      exponent = 10 * exponent + static_cast<std::int32_t>(digit_value(text[at]));
    }
    ++at;
    if (at >= text.size()) {
      break;
    }
    if (text[at] == '_') {
      const auto digit = scan_underscore(text, at, false);
      if (!digit) {
        return std::nullopt;
      }
      at = *digit;
    } else if (!is_digit(text[at])) {
      break;
    }
  }
  position = at;
  return exponent;
}

// Repeated multiplication; the limit check ends it within 32 passes for any
// magnitude other than 0.
bool apply_exponent(std::uint32_t& magnitude, std::uint32_t base, std::int32_t exponent) noexcept {
  if (exponent == 0 || magnitude == 0) {
    return true;
  }
  for (std::int32_t pass = 0; pass < exponent; ++pass) {
    if (magnitude > max_magnitude / base) {
      return false;
    }
    magnitude *= base;
  }
  return true;
}

// The numeral at `position` (a digit), its based part and its exponent.
std::optional<std::uint32_t> scan_raw_unsigned(std::string_view text, std::size_t& position) {
  std::size_t at = position;
  std::uint32_t magnitude = digit_value(text[at]);
  ++at;
  bool overflow = false;
  std::uint32_t base = 10;

  while (at < text.size()) {
    if (is_digit(text[at])) {
      accumulate_digit(magnitude, overflow, 10, digit_value(text[at]));
      ++at;
    } else if (text[at] == '_') {
      const auto digit = scan_underscore(text, at, false);
      if (!digit) {
        return std::nullopt;
      }
      at = *digit;
    } else {
      break;
    }
  }
  position = at;

  if (at + 1 < text.size() && (text[at] == '#' || text[at] == ':')) {
    base = magnitude;
    const auto based = scan_based_part(text, position, base, overflow);
    if (!based) {
      return std::nullopt;
    }
    magnitude = *based;
  }

  const auto exponent = scan_exponent(text, position);
  if (!exponent || !apply_exponent(magnitude, base, *exponent) || overflow) {
    return std::nullopt;
  }
  return magnitude;
}

std::optional<std::int32_t> scan_integer(std::string_view text, std::size_t& position) {
  const auto sign = scan_sign(text, position);
  if (!sign) {
    return std::nullopt;
  }
  if (!is_digit(text[position])) {
    position = sign->start;
    return std::nullopt;
  }
  const auto magnitude = scan_raw_unsigned(text, position);
  if (!magnitude) {
    return std::nullopt;
  }
  if (*magnitude <= 2147483647U) {
    const auto value = static_cast<std::int32_t>(*magnitude);
    return sign->negative ? -value : value;
  }
  if (sign->negative && *magnitude == 2147483648U) {
    return INT32_MIN;
  }
  return std::nullopt;
}

// With no field width, not a single loaded character may be left over.
[[nodiscard]] bool check_end_of_field(const literal_buffer& buffer, std::size_t position) noexcept {
  return position >= buffer.length;
}

}  // namespace

std::optional<std::int32_t> try_get_int(text_file& file) {
  literal_buffer buffer;
  load_integer(file, buffer);
  if (buffer.overflowed) {
    return std::nullopt;
  }
  std::size_t position = 0;
  const auto value = scan_integer(buffer.view(), position);
  if (!value || !check_end_of_field(buffer, position)) {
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
