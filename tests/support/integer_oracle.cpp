#include "tests/support/integer_oracle.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_file.h"
#include "tests/support/counters.h"
#include "tests/support/fixed.h"
#include "tests/support/input_stream.h"
#include "tests/support/integer_read.h"

namespace test_support {

namespace {

// ------------------------------------------------------------ the input as read

// The reader takes CR LF as one line end, as it takes LF. The rules are
// worked out on the text as seen, CR LF as LF; `starts[j]` is where the j-th
// character seen begins in the raw bytes, so that a rest of what is seen maps
// back to the raw bytes that the file still holds.
struct seen_input {
  std::string text;
  std::vector<std::size_t> starts;
};

seen_input as_seen(std::string_view raw) {
  seen_input seen;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    seen.starts.push_back(at);
    if (raw[at] == '\r' && at + 1 < raw.size() && raw[at + 1] == '\n') {
      ++at;
      seen.text.push_back('\n');
    } else {
      seen.text.push_back(raw[at]);
    }
  }
  seen.starts.push_back(raw.size());
  return seen;
}

// ------------------------------------------------------------ natural numbers

// Just enough arbitrary precision for the value of a literal of any length.
class natural {
 public:
  explicit natural(std::uint32_t value = 0) {
    if (value != 0) {
      limbs_.push_back(value);
    }
  }

  void multiply_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32U;
    }
    if (carry != 0) {
      limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    while (!limbs_.empty() && limbs_.back() == 0) {
      limbs_.pop_back();
    }
  }

  [[nodiscard]] bool is_zero() const { return limbs_.empty(); }

  [[nodiscard]] bool exceeds(std::uint64_t limit) const {
    if (limbs_.size() > 2) {
      return true;
    }
    std::uint64_t value = 0;
    for (std::size_t index = limbs_.size(); index-- > 0;) {
      value = (value << 32U) | limbs_[index];
    }
    return value > limit;
  }

  // Only meaningful when !exceeds(limit) for a limit below 2^64.
  [[nodiscard]] std::uint64_t small_value() const {
    std::uint64_t value = 0;
    for (std::size_t index = limbs_.size(); index-- > 0;) {
      value = (value << 32U) | limbs_[index];
    }
    return value;
  }

 private:
  std::vector<std::uint32_t> limbs_;  // least significant first
};

// ------------------------------------------------------------ the pattern matcher

bool is_decimal_digit(char ch) { return ch >= '0' && ch <= '9'; }

bool is_extended_digit(char ch) {
  return is_decimal_digit(ch) || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}

std::uint32_t digit_value(char ch) {
  if (is_decimal_digit(ch)) {
    return static_cast<std::uint32_t>(ch - '0');
  }
  if (ch >= 'A' && ch <= 'F') {
    return static_cast<std::uint32_t>(ch - 'A' + 10);
  }
  return static_cast<std::uint32_t>(ch - 'a' + 10);
}

struct cursor {
  std::string_view text;
  std::size_t at = 0;

  [[nodiscard]] bool at_end() const { return at >= text.size(); }
  [[nodiscard]] char peek(std::size_t ahead = 0) const {
    return at + ahead < text.size() ? text[at + ahead] : '\0';
  }
  template <typename Predicate>
  bool take_if(Predicate accepts) {
    if (!at_end() && accepts(text[at])) {
      ++at;
      return true;
    }
    return false;
  }
  bool take(char wanted) {
    return take_if([wanted](char ch) { return ch == wanted; });
  }
  bool take_either(char one, char other) {
    return take_if([one, other](char ch) { return ch == one || ch == other; });
  }
};

// Shape of a run of digits as the input is taken: digits, each underscore
// only right after a digit, possibly one underscore at the end:
// D+ (_ D+)* _?
template <typename Digit>
bool take_digit_run(cursor& input, Digit is_digit) {
  if (!input.take_if(is_digit)) {
    return false;
  }
  for (;;) {
    while (input.take_if(is_digit)) {
    }
    if (!input.take('_') || !input.take_if(is_digit)) {
      return true;
    }
  }
}

// How many characters of `text` have the shape of a literal, each step
// taking what it can:
// [+-]? ( D-run ( [#:] X-run? <same mark>? )? ( [Ee] [+-]? D-run? )? )?
std::size_t literal_shape(std::string_view text) {
  cursor input{text};
  input.take_either('+', '-');
  if (!take_digit_run(input, is_decimal_digit)) {
    return input.at;
  }
  if (input.take_either('#', ':')) {
    const char mark = text[input.at - 1];
    take_digit_run(input, is_extended_digit);
    input.take(mark);
  }
  if (input.take_either('E', 'e')) {
    input.take_either('+', '-');
    take_digit_run(input, is_decimal_digit);
  }
  return input.at;
}

// A numeral of the syntax: digits with single underscores between them,
// D ( _? D )*; returns its digits.
template <typename Digit>
std::optional<std::string> take_numeral(cursor& input, Digit is_digit) {
  std::string digits;
  if (input.at_end() || !is_digit(input.peek())) {
    return std::nullopt;
  }
  digits.push_back(input.peek());
  ++input.at;
  for (;;) {
    if (!input.at_end() && is_digit(input.peek())) {
      digits.push_back(input.peek());
      ++input.at;
    } else if (input.peek() == '_' && input.at + 1 < input.text.size() && is_digit(input.peek(1))) {
      digits.push_back(input.peek(1));
      input.at += 2;
    } else {
      return digits;
    }
  }
}

natural value_of(std::string_view digits, std::uint32_t base) {
  natural value;
  for (const char digit : digits) {
    value.multiply_add(base, digit_value(digit));
  }
  return value;
}

constexpr std::uint64_t max_magnitude = 4294967295U;

// The value of `text` when the whole of it is an integer literal whose
// magnitude stays within 32 bits and whose value fits a 32-bit integer:
// [+-]? N ( M X M )? ( [Ee] +? N )?  with the base N in 2..16 when M is there.
std::optional<std::int32_t> literal_value(std::string_view text) {
  cursor input{text};
  const bool negative = input.peek() == '-';
  input.take_either('+', '-');
  const auto numeral = take_numeral(input, is_decimal_digit);
  if (!numeral) {
    return std::nullopt;
  }
  natural magnitude = value_of(*numeral, 10);
  std::uint32_t base = 10;
  if (input.take_either('#', ':')) {
    const char mark = text[input.at - 1];
    if (magnitude.exceeds(16) || magnitude.small_value() < 2) {
      return std::nullopt;
    }
    base = static_cast<std::uint32_t>(magnitude.small_value());
    const auto based = take_numeral(input, is_extended_digit);
    if (!based || !input.take(mark)) {
      return std::nullopt;
    }
    for (const char digit : *based) {
      if (digit_value(digit) >= base) {
        return std::nullopt;
      }
    }
    magnitude = value_of(*based, base);
  }
  if (input.take_either('E', 'e')) {
    input.take('+');
    const auto exponent_digits = take_numeral(input, is_decimal_digit);
    if (!exponent_digits) {
      return std::nullopt;
    }
    const natural exponent = value_of(*exponent_digits, 10);
    // Any base is at least 2, so a non-zero magnitude scaled more than 32
    // times is out of range whatever it was.
    if (!magnitude.is_zero()) {
      if (exponent.exceeds(32)) {
        return std::nullopt;
      }
      for (std::uint64_t pass = 0; pass < exponent.small_value(); ++pass) {
        magnitude.multiply_add(base, 0);
      }
    }
  }
  if (!input.at_end() || magnitude.exceeds(max_magnitude)) {
    return std::nullopt;
  }
  const std::uint64_t value = magnitude.small_value();
  if (negative && value <= 2147483648U) {
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
  }
  if (!negative && value <= 2147483647U) {
    return static_cast<std::int32_t>(value);
  }
  return std::nullopt;
}

// ------------------------------------------------------------ one read

struct expectation {
  integer_read result;
  std::size_t consumed = 0;
  counters after;
};

// What one read from `text` must do, starting with the counters `before`.
expectation expect_read(std::string_view text, bool regular_file, counters before) {
  expectation expected;
  std::size_t at = 0;
  counters& count = expected.after;
  count = before;
  for (; at < text.size(); ++at) {
    const char ch = text[at];
    if (ch == '\n') {
      ++count.line;
      count.col = 1;
    } else if (ch == '\f' && regular_file) {
      ++count.page;
      count.line = 1;
    } else if (ch == ' ' || ch == '\t') {
      ++count.col;
    } else {
      break;
    }
  }
  if (at == text.size()) {
    expected.result = {integer_outcome::end_error, 0};
    expected.consumed = at;
    return expected;
  }
  const std::string_view literal = text.substr(at, literal_shape(text.substr(at)));
  expected.consumed = at + literal.size();
  count.col += static_cast<std::uint32_t>(literal.size());
  const auto value = literal.size() <= fixed::literal_limit ? literal_value(literal) : std::nullopt;
  expected.result =
      value ? integer_read{integer_outcome::value, *value} : integer_read{integer_outcome::data_error, 0};
  return expected;
}

// ------------------------------------------------------------ reporting

// The first difference found, on its way out of the checks.
struct mismatch {
  std::string text;
};

[[noreturn]] void fail(std::string_view what, std::string_view expected, std::string_view observed) {
  throw mismatch{std::string(what) + "\n  expected: " + std::string(expected) +
                 "\n  observed: " + std::string(observed)};
}

void check_read(std::string_view what, const expectation& expected, const integer_read& observed,
                const console::text_file& file) {
  if (observed != expected.result) {
    fail(what, describe(expected.result), describe(observed));
  }
  if (counters_of(file) != expected.after) {
    fail(std::string(what) + " (counters)", describe(expected.after), describe(counters_of(file)));
  }
}

void check_rest(std::string_view what, std::string_view expected, std::string_view observed) {
  if (observed != expected) {
    fail(what, "unread: " + std::to_string(expected.size()) + " characters",
         "unread: " + std::to_string(observed.size()) + " characters");
  }
}

// ------------------------------------------------------------ the runs

void check_input(std::string_view raw, source kind) {
  const bool regular = kind == source::regular_file;
  const seen_input seen = as_seen(raw);
  const std::string_view text = seen.text;

  // One read, then everything left.
  const expectation first = expect_read(text, regular, {});
  {
    input_stream input(kind, raw);
    if (input.file().is_regular_file != regular) {
      fail("kind of input", regular ? "regular file" : "pipe", regular ? "pipe" : "regular file");
    }
    check_read("first read", first, read_integer(input.file()), input.file());
    check_rest("after the first read", raw.substr(seen.starts[first.consumed]), rest(input.file()));
  }

  if (first.result.outcome == integer_outcome::end_error) {
    return;
  }

  // Two reads, then everything left.
  const std::string_view rest = text.substr(first.consumed);
  const expectation second = expect_read(rest, regular, first.after);
  integer_read second_result;
  {
    input_stream input(kind, raw);
    const integer_read first_again = read_integer(input.file());
    if (first_again != first.result) {
      fail("the same first read twice", describe(first.result), describe(first_again));
    }
    second_result = read_integer(input.file());
    check_read("second read", second, second_result, input.file());
    check_rest("after the second read", raw.substr(seen.starts[first.consumed + second.consumed]),
               test_support::rest(input.file()));
  }

  // The second read behaves as a first read of what the first one left.
  input_stream input(kind, raw.substr(seen.starts[first.consumed]));
  const integer_read fresh = read_integer(input.file());
  if (fresh != second_result) {
    fail("second read against a fresh read of the rest", describe(fresh), describe(second_result));
  }
}

}  // namespace

std::optional<std::string> integer_reader_mismatch(std::string_view bytes, source kind) {
  try {
    check_input(bytes, kind);
  } catch (const mismatch& found) {
    return found.text;
  }
  return std::nullopt;
}

}  // namespace test_support
