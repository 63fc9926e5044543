#include "console/integer_input.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "console/io_errors.h"
#include "console/line_ends.h"
#include "console/terminators.h"

// A read passes over the blanks, then takes the literal from the input in one
// pass: each part of it (sign, numeral, based part, exponent) is taken by one
// routine that decides what is consumed and judges it as it goes. A fault does
// not stop the taking: the shape alone decides what is consumed, so a refused
// read leaves unread exactly what an accepted one would. Nothing is copied.
//
// A rejected literal is a value, never an exception: a rejected answer is an
// everyday event, which the dialogue meets through try_get_int. Only get_int
// turns the rejection into DATA_ERROR.

namespace console {

namespace {

constexpr bool is_sign(int ch) noexcept { return ch == '+' || ch == '-'; }
constexpr bool is_base_mark(int ch) noexcept { return ch == '#' || ch == ':'; }
constexpr bool is_exponent_mark(int ch) noexcept { return ch == 'E' || ch == 'e'; }
constexpr bool is_digit(int ch) noexcept { return ch >= '0' && ch <= '9'; }

// What may continue a literal after its first numeral, a base mark or an
// exponent letter, lies at or above '#'; what most often ends a literal there
// (a line end, a blank or tab, the end of input) lies below it. So one
// comparison passes over the rest of most literals.
constexpr int lowest_continuation = '#';
static_assert(is_base_mark(lowest_continuation) && ':' > lowest_continuation && 'E' > lowest_continuation &&
              'e' > lowest_continuation);
constexpr bool may_continue_numeral(int ch) noexcept { return ch >= lowest_continuation; }

// The digits of a numeral: decimal 0-9, or extended 0-9 and A-F (or a-f).
constexpr std::uint32_t decimal_digits = 10;
constexpr std::uint32_t extended_digits = 16;

// 0..15 for an extended digit, extended_digits for any other character.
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

// The value of `ch` (a character or EOF) as one of `digits`; `digits` or more
// when it is none. A decimal digit's value is worked out rather than looked
// up: most numerals are decimal, and their loop is shorter without the load.
template <std::uint32_t digits>
[[nodiscard]] constexpr std::uint32_t digit_value(int ch) noexcept {
  if constexpr (digits == decimal_digits) {
    return static_cast<std::uint32_t>(ch - '0');  // wraps round below '0'
  } else {
    return digit_values[static_cast<unsigned char>(ch)];  // EOF reads as 255, no digit
  }
}

// A magnitude is refused as soon as any next digit, even 0, would take it
// past 2147483648, the largest magnitude of a value: magnitudes never fall as
// digits and the exponent are applied, so such a read would be refused in the
// end all the same. (The one numeral whose magnitude is not the value's, the
// base before a based part, is refused anyway past 16.) So a magnitude never
// needs more than 32 bits, and the test for each digit is one comparison with
// a limit looked up per base, not divided out per digit.
constexpr std::uint32_t max_value_magnitude = std::uint32_t{1} << 31;
static_assert(max_value_magnitude - 1 == std::uint32_t{INT32_MAX});

constexpr std::uint32_t min_base = 2;
constexpr std::uint32_t max_base = 16;

// The largest magnitude that may take a digit of `base`, per base.
constexpr std::array<std::uint32_t, max_base + 1> make_max_for_a_digit() {
  std::array<std::uint32_t, max_base + 1> limits{};
  for (std::uint32_t base = min_base; base <= max_base; ++base) {
    limits[base] = max_value_magnitude / base;
  }
  return limits;
}
constexpr std::array<std::uint32_t, max_base + 1> max_for_a_digit = make_max_for_a_digit();

// What the limits promise, which fixes each one: a magnitude at its base's
// limit may still lead to a value, one past it cannot (so refusing it at once
// changes no answer), and one at the limit takes any digit within 32 bits.
static_assert([] {
  for (std::size_t index = min_base; index <= max_base; ++index) {
    const std::uint64_t base = index;
    const std::uint64_t limit = max_for_a_digit[index];
    if (limit * base > max_value_magnitude || (limit + 1) * base <= max_value_magnitude ||
        limit * base + (base - 1) > std::numeric_limits<std::uint32_t>::max()) {
      return false;
    }
  }
  return true;
}());

// Exponents past this are all the same to scale: any magnitude but 0 is
// refused within 32 steps, and 0 stays 0.
constexpr std::uint32_t exponent_ceiling = 100;

// One read of a literal. `next_` is the input character in hand: read from
// the file, neither counted nor taken yet. A part's routine takes characters
// while the shape allows and leaves the first one it does not take in hand;
// give_back returns that one to the input at the end.
class literal_reader {
 public:
  explicit literal_reader(text_file& file) : file_(file), next_(terminators::skip_blanks(file)) {}

  // Takes the whole literal, judging it as it goes.
  void take_literal() {
    negative_ = take_sign();
    if (!is_digit(next_)) {
      refuse();  // no numeral: nothing, or a sign alone, was taken
      return;
    }
    magnitude_ = take_numeral<decimal_digits>(decimal_digits);
    if (!may_continue_numeral(next_)) [[likely]] {
      return;
    }
    std::uint32_t base = decimal_digits;
    if (is_base_mark(next_)) {
      base = take_based_part(magnitude_);
    }
    if (is_exponent_mark(next_)) {
      scale(magnitude_, base, take_exponent());
    }
  }

  // The value of the literal taken, or nothing when it is refused.
  [[nodiscard]] std::optional<std::int32_t> value() const {
    if (refused_ || taken_ > literal_capacity) {
      return std::nullopt;
    }
    if (magnitude_ < max_value_magnitude) {
      const auto value = static_cast<std::int32_t>(magnitude_);
      return negative_ ? -value : value;
    }
    if (negative_ && magnitude_ == max_value_magnitude) {
      return INT32_MIN;
    }
    return std::nullopt;
  }

  // The character in hand is the first that the literal does not take; it
  // stays unread.
  void give_back() { line_ends::ungetc(next_, file_); }

 private:
  void take() {
    ++file_.col;
    ++taken_;
    next_ = line_ends::getc(file_);
  }

  // An optional "+" or "-"; whether it was "-".
  bool take_sign() {
    const bool negative = next_ == '-';
    if (is_sign(next_)) {
      take();
    }
    return negative;
  }

  // A run of digits of `digits`, each underscore taken only right after a
  // digit, each digit's value handed to `on_digit`. Refused when the run is
  // empty or ends in an underscore. The run comes straight from the stream,
  // with the count kept in a register: this loop sees nearly every character
  // of a number.
  template <std::uint32_t digits, class OnDigit>
  void take_digits(OnDigit on_digit) {
    std::uint64_t taken = taken_;
    // The count at which only a digit may come: at the start, and right
    // after an underscore. So digits need no bookkeeping of their own.
    std::uint64_t digit_needed_at = taken;
    next_ = line_ends::read_within_line(file_, next_, [&](int ch) {
      const std::uint32_t digit = digit_value<digits>(ch);
      if (digit < digits) [[likely]] {
        on_digit(digit);
      } else if (ch != '_' || taken == digit_needed_at) {
        return false;
      } else {
        digit_needed_at = taken + 1;
      }
      ++taken;
      return true;
    });
    file_.col += static_cast<std::uint32_t>(taken - taken_);
    taken_ = taken;
    refuse_if(taken == digit_needed_at);
  }

  // A numeral of `digits` in `base`: its magnitude. Refused as take_digits
  // refuses, and when a digit is not below the base or the magnitude grows
  // past any value's.
  template <std::uint32_t digits>
  std::uint32_t take_numeral(std::uint32_t base) {
    std::uint32_t magnitude = 0;
    bool faulty = false;
    const std::uint32_t limit = max_for_a_digit[base];
    take_digits<digits>([&](std::uint32_t digit) {
      // Past the limit the magnitude only wraps round: the read is refused.
      if (digit >= base || magnitude > limit) [[unlikely]] {
        faulty = true;
      }
      magnitude = magnitude * base + digit;
    });
    refuse_if(faulty);
    return magnitude;
  }

  // The based part, from its opening mark in hand: the mark, an extended
  // numeral and the same mark again. The numeral before it, in `magnitude`,
  // is its base; `magnitude` becomes the part's value, and the base, which an
  // exponent scales by, is returned.
  std::uint32_t take_based_part(std::uint32_t& magnitude) {
    std::uint32_t base = magnitude;
    const int mark = next_;
    take();
    if (base < min_base || base > max_base) {
      refuse();
      base = max_base;  // any base in range, to take the digits by
    }
    magnitude = take_numeral<extended_digits>(base);
    if (next_ == mark) {
      take();
    } else {
      refuse();
    }
    return base;
  }

  // The exponent, from its letter in hand: the letter, an optional sign that
  // must not be "-" (an integer takes no negative exponent), and a decimal
  // numeral. Its value stops growing at exponent_ceiling.
  std::uint32_t take_exponent() {
    take();
    refuse_if(take_sign());
    std::uint32_t exponent = 0;
    take_digits<decimal_digits>(
        [&exponent](std::uint32_t digit) { exponent = std::min(10 * exponent + digit, exponent_ceiling); });
    return exponent;
  }

  // magnitude * base^exponent by repeated multiplication; refused when the
  // magnitude grows past any value's, which any magnitude but 0 does within
  // 32 steps.
  void scale(std::uint32_t& magnitude, std::uint32_t base, std::uint32_t exponent) {
    for (std::uint32_t step = 0; step < exponent && magnitude != 0; ++step) {
      if (magnitude > max_for_a_digit[base]) {
        refuse();
        return;
      }
      magnitude *= base;
    }
  }

  void refuse() noexcept { refused_ = true; }
  void refuse_if(bool fault) noexcept { refused_ = refused_ || fault; }

  text_file& file_;
  int next_;
  // Characters taken, which may pass literal_capacity: a longer literal is
  // still taken in full, so that what stays unread does not depend on the
  // limit, and then refused. 64 bits, so that no input makes it wrap.
  std::uint64_t taken_ = 0;
  bool refused_ = false;
  bool negative_ = false;
  std::uint32_t magnitude_ = 0;
};

}  // namespace

std::optional<std::int32_t> try_get_int(text_file& file) {
  literal_reader reader(file);
  reader.take_literal();
  reader.give_back();
  return reader.value();
}

std::optional<std::int32_t> try_get() { return try_get_int(*current_input); }

void raise_data_error() { throw DATA_ERROR(errors::location_tag::here()); }

std::int32_t get() { return get_int(*current_input); }

}  // namespace console
