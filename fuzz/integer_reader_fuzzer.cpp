// Arbitrary bytes as standard input to the integer reader, on a pipe and on a
// regular file. The expectations come from the written rules of the input
// syntax, worked out here independently of the reader's own code:
//   - which characters a read consumes: the blanks and line ends before the
//     number, then the longest run that still has the shape of a literal
//     (found by a small pattern matcher);
//   - whether the consumed literal is an integer and which value it has
//     (a grammar check and an arbitrary-precision evaluation), with one
//     deliberate rule of this program: a literal of more than 255 characters
//     is consumed in full and refused;
//   - the line, page and column counters afterwards.
// Besides, a second read on the same stream must give what a first read on a
// fresh stream holding only the unread rest gives, and nothing but the unread
// rest may come out of the stream after a read.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/integer_input.h"
#include "console/io_errors.h"
#include "console/text_file.h"
#include "console/text_input.h"
#include "input_stream.h"

namespace {

using fuzz_support::input_kind;

// ------------------------------------------------------------ the input as read

// The reader sees CR LF as LF. `starts[j]` is where the j-th character seen
// begins in the raw bytes, so a rest of what is seen maps back to raw bytes.
struct seen_input {
  std::string text;
  std::vector<std::size_t> starts;
};

seen_input as_seen(std::span<const std::uint8_t> raw) {
  seen_input seen;
  for (std::size_t at = 0; at < raw.size(); ++at) {
    seen.starts.push_back(at);
    if (raw[at] == '\r' && at + 1 < raw.size() && raw[at + 1] == '\n') {
      ++at;
      seen.text.push_back('\n');
    } else {
      seen.text.push_back(static_cast<char>(raw[at]));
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

enum class outcome { value, data_error, end_error };

struct read_result {
  outcome kind = outcome::end_error;
  std::int32_t value = 0;

  friend bool operator==(const read_result&, const read_result&) = default;
};

struct counters {
  std::uint32_t page = 1;
  std::uint32_t line = 1;
  std::uint32_t col = 1;

  friend bool operator==(const counters&, const counters&) = default;
};

struct expected_read {
  read_result result;
  std::size_t consumed = 0;
  counters after;
};

constexpr std::size_t longest_literal = 255;

// What one read from `text` must do, starting with the counters `before`.
expected_read expect_read(std::string_view text, bool regular_file, counters before) {
  expected_read expected;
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
    expected.result = {outcome::end_error, 0};
    expected.consumed = at;
    return expected;
  }
  const std::string_view literal = text.substr(at, literal_shape(text.substr(at)));
  expected.consumed = at + literal.size();
  count.col += static_cast<std::uint32_t>(literal.size());
  const auto value = literal.size() <= longest_literal ? literal_value(literal) : std::nullopt;
  expected.result = value ? read_result{outcome::value, *value} : read_result{outcome::data_error, 0};
  return expected;
}

console::text_file input_file;

read_result read_one() {
  try {
    return {outcome::value, console::get_int(input_file)};
  } catch (const console::DATA_ERROR&) {
    return {outcome::data_error, 0};
  } catch (const console::END_ERROR&) {
    return {outcome::end_error, 0};
  }
}

counters counters_now() { return {input_file.page, input_file.line, input_file.col}; }

std::string rest_of_stream() {
  std::string rest;
  for (int ch = console::getc(input_file); ch != EOF; ch = console::getc(input_file)) {
    rest.push_back(static_cast<char>(ch));
  }
  return rest;
}

// ------------------------------------------------------------ reporting

std::string describe(const read_result& result) {
  switch (result.kind) {
    case outcome::value:
      return "value " + std::to_string(result.value);
    case outcome::data_error:
      return "DATA_ERROR";
    case outcome::end_error:
      return "END_ERROR";
  }
  return "?";
}

[[noreturn]] void fail(std::string_view what, std::string_view expected, std::string_view observed) {
  std::fprintf(stderr, "integer reader: %.*s\n  expected: %.*s\n  observed: %.*s\n",
               static_cast<int>(what.size()), what.data(), static_cast<int>(expected.size()), expected.data(),
               static_cast<int>(observed.size()), observed.data());
  std::abort();
}

std::string describe(const counters& count) {
  return "page " + std::to_string(count.page) + " line " + std::to_string(count.line) + " col " +
         std::to_string(count.col);
}

void check_read(std::string_view what, const expected_read& expected, const read_result& observed) {
  if (observed != expected.result) {
    fail(what, describe(expected.result), describe(observed));
  }
  if (counters_now() != expected.after) {
    fail(std::string(what) + " (counters)", describe(expected.after), describe(counters_now()));
  }
}

void check_rest(std::string_view what, std::string_view expected, std::string_view observed) {
  if (observed != expected) {
    fail(what, "unread: " + std::to_string(expected.size()) + " characters",
         "unread: " + std::to_string(observed.size()) + " characters");
  }
}

// ------------------------------------------------------------ the runs

// Opens `bytes` as the input file; false when the system refuses the stream.
bool open_input_file(std::span<const std::uint8_t> bytes, input_kind kind) {
  std::FILE* stream = fuzz_support::open_input(bytes, kind);
  if (stream == nullptr) {
    return false;
  }
  console::open_on_stream(input_file, stream, console::file_mode::IN_FILE, false);
  return true;
}

void close_input() {
  std::FILE* stream = input_file.stream;
  console::close(input_file);
  std::fclose(stream);
  if (console::first_open_file() != nullptr) {
    fail("open-file list after close", "empty", "not empty");
  }
}

void check_input(std::span<const std::uint8_t> raw, input_kind kind) {
  const bool regular = kind == input_kind::regular_file;
  const seen_input seen = as_seen(raw);
  const std::string_view text = seen.text;

  // One read, then everything left.
  if (!open_input_file(raw, kind)) {
    return;
  }
  if (input_file.is_regular_file != regular) {
    fail("kind of input", regular ? "regular file" : "pipe", regular ? "pipe" : "regular file");
  }
  const expected_read first = expect_read(text, regular, {});
  check_read("first read", first, read_one());
  check_rest("after the first read", text.substr(first.consumed), rest_of_stream());
  close_input();

  if (first.result.kind == outcome::end_error) {
    return;
  }

  // Two reads, then everything left.
  if (!open_input_file(raw, kind)) {
    return;
  }
  const read_result first_again = read_one();
  if (first_again != first.result) {
    fail("the same first read twice", describe(first.result), describe(first_again));
  }
  const std::string_view rest = text.substr(first.consumed);
  const expected_read second = expect_read(rest, regular, first.after);
  const read_result second_result = read_one();
  check_read("second read", second, second_result);
  check_rest("after the second read", rest.substr(second.consumed), rest_of_stream());
  close_input();

  // The second read behaves as a first read of what the first one left.
  if (!open_input_file(raw.subspan(seen.starts[first.consumed]), kind)) {
    return;
  }
  const read_result fresh = read_one();
  if (fresh != second_result) {
    fail("second read against a fresh read of the rest", describe(fresh), describe(second_result));
  }
  close_input();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> raw(data, size);
  for (const input_kind kind : fuzz_support::input_kinds) {
    check_input(raw, kind);
  }
  return 0;
}
