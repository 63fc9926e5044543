#include "console/integer_input.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "console/io_errors.h"
#include "console/text_file.h"

// What a read accepts and consumes is stated in console/integer_input.h. A
// rejection does not stop the taking: the shape alone decides what is
// consumed, so a rejected read leaves unread exactly what an accepted one
// would. Nothing is copied.
//
// A rejected literal is a value, never an exception: a rejected answer is an
// everyday event, which the dialogue meets through try_get.

namespace console {

namespace {

constexpr bool is_sign(int ch) noexcept { return ch == '+' || ch == '-'; }
constexpr bool is_base_mark(int ch) noexcept { return ch == '#' || ch == ':'; }
constexpr bool is_exponent_mark(int ch) noexcept { return ch == 'E' || ch == 'e'; }

// The digits a numeral may have: 0-9, or also A-F and a-f.
enum class alphabet : std::uint8_t { decimal, extended };

constexpr std::uint32_t decimal_base = 10;
constexpr std::uint32_t min_base = 2;
constexpr std::uint32_t max_base = 16;

// The value of `ch` (a character or EOF) as a digit, 0..15; max_base for any
// other character.
[[nodiscard]] constexpr std::uint32_t digit_value(int ch) noexcept {
  if (ch >= '0' && ch <= '9') {
    return static_cast<std::uint32_t>(ch - '0');
  }
  if (ch >= 'A' && ch <= 'F') {
    return static_cast<std::uint32_t>(ch - 'A' + 10);
  }
  if (ch >= 'a' && ch <= 'f') {
    return static_cast<std::uint32_t>(ch - 'a' + 10);
  }
  return max_base;
}

template <alphabet digits>
[[nodiscard]] constexpr bool is_digit_of(int ch) noexcept {
  return digit_value(ch) < (digits == alphabet::decimal ? decimal_base : max_base);
}

// A magnitude is rejected as soon as any next digit, even 0, would take it
// past 2147483648, the largest magnitude of a value: magnitudes never fall as
// digits and the exponent are applied, so such a read would be rejected in the
// end all the same. (The one numeral whose magnitude is not the value's, the
// base before a based part, is rejected anyway past 16.) So a magnitude never
// needs more than 32 bits.
constexpr std::uint32_t max_value_magnitude = std::uint32_t{1} << 31;
static_assert(max_value_magnitude - 1 == std::uint32_t{INT32_MAX});

// Exponents past this are all the same to scale: any magnitude but 0 is
// rejected within 32 steps, and 0 stays 0.
constexpr std::uint32_t exponent_ceiling = 100;

// One literal, taken from the input in one pass: each part of it (sign,
// numeral, based part, exponent) is taken by one routine that decides what is
// consumed and judges it as it goes.
class literal {
 public:
  // Takes the whole literal from `file`, judging it as it goes.
  explicit literal(text_file& file) : file_(file) {
    negative_ = take_sign();
    if (!is_digit_of<alphabet::decimal>(next())) {
      reject();  // no numeral: nothing, or a sign alone, was taken
      return;
    }
    magnitude_ = take_numeral<alphabet::decimal>(decimal_base);
    std::uint32_t base = decimal_base;
    if (is_base_mark(next())) {
      base = take_based_part(magnitude_);
    }
    if (is_exponent_mark(next())) {
      scale(magnitude_, base, take_exponent());
    }
  }

  // The value of the literal taken, or nothing when it is rejected.
  [[nodiscard]] std::optional<std::int32_t> value() const {
    if (rejected_ || taken_ > literal_limit) {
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

 private:
  // The character in hand (0..255, or EOF), read but not yet taken.
  [[nodiscard]] int next() { return file_.reader.peek(file_.stream); }

  // Takes the character in hand, counting it in `col`.
  void take() noexcept {
    file_.reader.take();
    ++taken_;
    ++file_.col;
  }

  // An optional "+" or "-"; whether it was "-".
  bool take_sign() {
    const bool negative = next() == '-';
    if (is_sign(next())) {
      take();
    }
    return negative;
  }

  // Runs of digits of `digits` joined by single underscores, each digit's
  // value handed to `on_digit`. Rejected when a digit is missing: at the
  // start, or after an underscore (which is taken; a second one is not). A
  // run is taken by take_while, without which a plain integer costs a fifth
  // more and try_get falls below bench/run's rail against std::cin.
  template <alphabet digits, class OnDigit>
  void take_digits(OnDigit on_digit) {
    for (;;) {
      if (!is_digit_of<digits>(next())) {
        reject();
        return;
      }
      file_.reader.take_while(file_.stream, [this, &on_digit](int ch) {
        if (!is_digit_of<digits>(ch)) {
          return input_reader::offer::refused;
        }
        on_digit(digit_value(ch));
        ++taken_;
        ++file_.col;
        return input_reader::offer::taken;
      });
      if (next() != '_') {
        return;
      }
      take();
    }
  }

  // A numeral of `digits` in `base`: its magnitude. Rejected as take_digits
  // rejects, and when a digit is not below the base or the magnitude grows
  // past any value's.
  template <alphabet digits>
  std::uint32_t take_numeral(std::uint32_t base) {
    std::uint32_t magnitude = 0;
    bool beyond = false;
    const std::uint32_t limit = max_value_magnitude / base;
    take_digits<digits>([&](std::uint32_t digit) {
      // Past the limit the magnitude only wraps round: the read is rejected.
      if (digit >= base || magnitude > limit) {
        beyond = true;
      }
      magnitude = magnitude * base + digit;
    });
    reject_if(beyond);
    return magnitude;
  }

  // The based part, from its opening mark in hand: the mark, an extended
  // numeral and the same mark again. The numeral before it, in `magnitude`,
  // is its base; `magnitude` becomes the part's value, and the base, which an
  // exponent scales by, is returned.
  std::uint32_t take_based_part(std::uint32_t& magnitude) {
    std::uint32_t base = magnitude;
    const int mark = next();
    take();
    if (base < min_base || base > max_base) {
      reject();
      base = max_base;  // any base in range, to take the digits by
    }
    magnitude = take_numeral<alphabet::extended>(base);
    if (next() == mark) {
      take();
    } else {
      reject();
    }
    return base;
  }

  // The exponent, from its letter in hand: the letter, an optional sign that
  // must not be "-" (an integer takes no negative exponent), and a decimal
  // numeral. Its value stops growing at exponent_ceiling.
  std::uint32_t take_exponent() {
    take();
    reject_if(take_sign());
    std::uint32_t exponent = 0;
    take_digits<alphabet::decimal>(
        [&exponent](std::uint32_t digit) { exponent = std::min(10 * exponent + digit, exponent_ceiling); });
    return exponent;
  }

  // magnitude * base^exponent by repeated multiplication; rejected when the
  // magnitude grows past any value's, which any magnitude but 0 does within
  // 32 steps.
  void scale(std::uint32_t& magnitude, std::uint32_t base, std::uint32_t exponent) {
    for (std::uint32_t step = 0; step < exponent && magnitude != 0; ++step) {
      if (magnitude > max_value_magnitude / base) {
        reject();
        return;
      }
      magnitude *= base;
    }
  }

  void reject() noexcept { rejected_ = true; }
  void reject_if(bool rejecting) noexcept { rejected_ = rejected_ || rejecting; }

  text_file& file_;
  std::uint64_t taken_ = 0;  // 64 bits, so that no input makes it wrap
  bool rejected_ = false;
  bool negative_ = false;
  std::uint32_t magnitude_ = 0;
};

// Whether `ch` is a blank, a tab or an LF: one test of a set of bits, where
// a test for each would be mispredicted about every other byte of a random
// mix of blanks and tabs, and bench/run's mixed blanks would take several
// times the floor's time.
constexpr bool is_blank_or_lf(int ch) noexcept {
  constexpr std::uint64_t blanks =
      std::uint64_t{1} << ' ' | std::uint64_t{1} << '\t' | std::uint64_t{1} << '\n';
  return static_cast<unsigned>(ch) <= ' ' && ((blanks >> static_cast<unsigned>(ch)) & 1U) != 0;
}

// Passes over the blanks, tabs, line ends and page ends before a literal,
// counting each.
void skip_blanks(text_file& file) {
  input_reader& reader = file.reader;
  std::FILE* const stream = file.stream;
  for (;;) {
    std::uint32_t line = file.line;
    std::uint32_t col = file.col;
    reader.take_while(stream, [&line, &col](int ch) {
      if (!is_blank_or_lf(ch)) {
        return input_reader::offer::refused;
      }
      if (ch == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
      return input_reader::offer::taken;
    });
    file.line = line;
    file.col = col;
    const int ch = reader.peek(stream);
    if (reader.take_line_end(stream)) {  // CR LF
      ++file.line;
      file.col = 1;
    } else if (ch == '\f' && file.is_regular_file) {
      reader.take();
      ++file.page;
      file.line = 1;
    } else if (ch == EOF) {
      throw END_ERROR(errors::location_tag::here());
    } else {
      return;
    }
  }
}

}  // namespace

std::optional<std::int32_t> try_get() {
  text_file& file = *current_input;
  check_readable(file);
  skip_blanks(file);
  return literal(file).value();
}

}  // namespace console
