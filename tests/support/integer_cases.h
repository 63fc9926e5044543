#pragma once

// Integer literals and what one read of each must give: the value or the error
// kind, and the exact text that must stay unread after it. The unit tests and
// the benchmark take their cases from here, and fuzz/seeds/integer_reader is
// made from the inputs by integer_seeds.cpp (a CTest test fails when the
// committed seeds have drifted from this table).
//
// Every `unread` text is the bytes as the input still holds them: a CR LF
// pair left unread is both its bytes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tests/support/fixed.h"

namespace test_support {

// device_error is what a failed read gives; no row of the table expects it.
enum class integer_outcome : std::uint8_t { value, data_error, end_error, device_error };

// Form feed is a page end only on a regular file; a few inputs therefore give
// different results on a pipe or console.
enum class input_class : std::uint8_t { any, not_regular_file, regular_file };

struct integer_case {
  std::string_view input;
  integer_outcome outcome;
  std::int32_t value;  // meaningful only when outcome is value
  std::string_view unread;
  input_class only_on = input_class::any;
};

namespace detail {

// `prefix`, `zeros` zeros, then `tail`: literals around the literal limit.
template <std::size_t zeros, std::size_t prefix_size, std::size_t tail_size>
constexpr std::array<char, prefix_size - 1 + zeros + tail_size - 1> zero_run(
    const char (&prefix)[prefix_size], const char (&tail)[tail_size]) {
  std::array<char, prefix_size - 1 + zeros + tail_size - 1> text{};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < prefix_size; ++i) {
    text[at++] = prefix[i];
  }
  for (std::size_t i = 0; i < zeros; ++i) {
    text[at++] = '0';
  }
  for (std::size_t i = 0; i + 1 < tail_size; ++i) {
    text[at++] = tail[i];
  }
  return text;
}

template <std::size_t size>
constexpr std::string_view view(const std::array<char, size>& text) {
  return {text.data(), text.size()};
}

// Exactly at the limit: zeros, then the two digits of 42.
inline constexpr auto at_the_limit = zero_run<fixed::literal_limit - 2>("", "42\n");
inline constexpr auto at_the_limit_negative = zero_run<fixed::literal_limit - 3>("-", "42\n");
// One character past the limit, and far past it.
inline constexpr auto one_past_the_limit = zero_run<fixed::literal_limit - 1>("", "42\n");
inline constexpr auto one_past_the_limit_negative = zero_run<fixed::literal_limit - 2>("-", "42\n");
inline constexpr auto far_past_the_limit = zero_run<fixed::literal_limit + 45>("", "42\n");

inline constexpr std::int32_t min_int = INT32_MIN;
inline constexpr std::int32_t max_int = INT32_MAX;

}  // namespace detail

inline constexpr auto integer_cases = [] {
  using namespace std::string_view_literals;
  using enum integer_outcome;
  using enum input_class;
  using detail::max_int;
  using detail::min_int;
  using detail::view;
  return std::to_array<integer_case>({
      // Blanks, tabs and line ends before the number are passed over.
      {"  \n\n  42\n", value, 42, "\n"},
      {"\n\n +12\n", value, 12, "\n"},
      {"\t-12\n", value, -12, "\n"},
      {"\t \t7\n", value, 7, "\n"},
      {"\v7\n", data_error, 0, "\v7\n"},
      {"+7\n", value, 7, "\n"},
      {"-0\n", value, 0, "\n"},
      {"007\n", value, 7, "\n"},
      // Underscores: one at a time, only between digits.
      {"1_000\n", value, 1000, "\n"},
      {"1_2_3\n", value, 123, "\n"},
      {"1__0\n", data_error, 0, "_0\n"},
      {"_1\n", data_error, 0, "_1\n"},
      {"1_\n", data_error, 0, "\n"},
      {"+_1\n", data_error, 0, "_1\n"},
      {"429496729_6\n", data_error, 0, "\n"},
      // Based literals.
      {"16#FF#\n", value, 255, "\n"},
      {"16#ff#\n", value, 255, "\n"},
      {"2#1010#\n", value, 10, "\n"},
      {"8#777#\n", value, 511, "\n"},
      {"11:A:\n", value, 10, "\n"},
      {"16:FF:\n", value, 255, "\n"},
      {"2:1010:\n", value, 10, "\n"},
      {"16#FF:\n", data_error, 0, ":\n"},
      {"16:FF#\n", data_error, 0, "#\n"},
      {"16#F_F#\n", value, 255, "\n"},
      {"16#F_F_F#\n", value, 4095, "\n"},
      {"1_6#FF#\n", value, 255, "\n"},
      {"16_#FF#\n", data_error, 0, "\n"},
      {"16#_F#\n", data_error, 0, "_F#\n"},
      {"16#F_#\n", data_error, 0, "\n"},
      {"16#F__F#\n", data_error, 0, "_F#\n"},
      {"16#FF#_\n", value, 255, "_\n"},
      {"16#FF#16#\n", value, 255, "16#\n"},
      {"-16#0#\n", value, 0, "\n"},
      {"16##\n", data_error, 0, "\n"},
      {"16#\n", data_error, 0, "\n"},
      {"12#\n", data_error, 0, "\n"},
      {"16#G#\n", data_error, 0, "G#\n"},
      {"16#fg#\n", data_error, 0, "g#\n"},
      {"2#1\n", data_error, 0, "\n"},
      {"17#1#\n", data_error, 0, "\n"},
      {"1#1#\n", data_error, 0, "\n"},
      {"0#0#\n", data_error, 0, "\n"},
      {"2#102#\n", data_error, 0, "\n"},
      {"8#9#\n", data_error, 0, "\n"},
      {"10:A:\n", data_error, 0, "\n"},
      {"15#f#\n", data_error, 0, "\n"},
      {"16#7FFF_FFFF#\n", value, max_int, "\n"},
      {"16#8000_0000#\n", data_error, 0, "\n"},
      {"-16#8000_0000#\n", value, min_int, "\n"},
      // Exponents.
      {"16#F#E1\n", value, 240, "\n"},
      {"16#ff#E1\n", value, 4080, "\n"},
      {"1E3\n", value, 1000, "\n"},
      {"7e+2\n", value, 700, "\n"},
      {"1E+01\n", value, 10, "\n"},
      {"1e0\n", value, 1, "\n"},
      {"1_0E1\n", value, 100, "\n"},
      {"2E0_1\n", value, 20, "\n"},
      {"1E-1\n", data_error, 0, "\n"},
      {"0e-1\n", data_error, 0, "\n"},
      {"1E\n", data_error, 0, "\n"},
      {"1E+ 5\n", data_error, 0, " 5\n"},
      {"1E_1\n", data_error, 0, "_1\n"},
      {"1_E2\n", data_error, 0, "\n"},
      {"1E1_\n", data_error, 0, "\n"},
      {"1E+_1\n", data_error, 0, "_1\n"},
      {"16#FF#E+\n", data_error, 0, "\n"},
      {"1E9\n", value, 1000000000, "\n"},
      {"1E10\n", data_error, 0, "\n"},
      {"0E99\n", value, 0, "\n"},
      {"0E99999999999\n", value, 0, "\n"},
      {"16#0#E99999999999\n", value, 0, "\n"},
      {"1E99999999999\n", data_error, 0, "\n"},
      // Exponents that reach and pass the 32-bit magnitude: a product that wraps
      // round to a small or a valid value must still be rejected.
      {"2#1#E30\n", value, 1073741824, "\n"},
      {"2#1#E31\n", data_error, 0, "\n"},
      {"-2#1#E31\n", value, min_int, "\n"},
      {"2#1#E32\n", data_error, 0, "\n"},
      {"-2#1#E32\n", data_error, 0, "\n"},
      {"-2#11#E31\n", data_error, 0, "\n"},
      {"21474836E2\n", value, 2147483600, "\n"},
      {"-2147483648E0\n", value, min_int, "\n"},
      {"-2E9\n", value, -2000000000, "\n"},
      {"4E9\n", data_error, 0, "\n"},
      {"5E9\n", data_error, 0, "\n"},
      {"-214748365E1\n", data_error, 0, "\n"},
      {"16#7#E7\n", value, 1879048192, "\n"},
      {"16#8#E7\n", data_error, 0, "\n"},
      {"-16#8#E7\n", value, min_int, "\n"},
      {"16#1#E8\n", data_error, 0, "\n"},
      {"-16#18#E7\n", data_error, 0, "\n"},
      // What ends a literal stays unread.
      {"12abc\n", value, 12, "abc\n"},
      {"12easy\n", data_error, 0, "asy\n"},
      {"abc\n", data_error, 0, "abc\n"},
      {"E5\n", data_error, 0, "E5\n"},
      {"#5\n", data_error, 0, "#5\n"},
      {":5\n", data_error, 0, ":5\n"},
      {"5-\n", value, 5, "-\n"},
      {"12.5\n", value, 12, ".5\n"},
      {"1 2\n", value, 1, " 2\n"},
      {"5 6\n", value, 5, " 6\n"},
      {"0x10\n", value, 0, "x10\n"},
      // Signs.
      {"-\n", data_error, 0, "\n"},
      {"- 5\n", data_error, 0, " 5\n"},
      {"-\n5\n", data_error, 0, "\n5\n"},
      {"+-5\n", data_error, 0, "-5\n"},
      {"+-\n", data_error, 0, "-\n"},
      {"--5\n", data_error, 0, "-5\n"},
      // The edges of the 32-bit range in decimal.
      {"2147483647\n", value, max_int, "\n"},
      {"2147483648\n", data_error, 0, "\n"},
      {"-2147483648\n", value, min_int, "\n"},
      {"-2147483649\n", data_error, 0, "\n"},
      {"4294967295\n", data_error, 0, "\n"},
      {"4294967296\n", data_error, 0, "\n"},
      {"4294967301\n", data_error, 0, "\n"},
      {"-6442450944\n", data_error, 0, "\n"},
      {"42949672950\n", data_error, 0, "\n"},
      {"99999999999999999999\n", data_error, 0, "\n"},
      // The edges of the 32-bit range in every base, digits in either case; the
      // last of each group wraps round to 5 if the magnitude overflows unseen.
      {"2#1111111111111111111111111111111#\n", value, 2147483647, "\n"},
      {"2#10000000000000000000000000000000#\n", data_error, 0, "\n"},
      {"-2#10000000000000000000000000000000#\n", value, min_int, "\n"},
      {"-2#10000000000000000000000000000001#\n", data_error, 0, "\n"},
      {"2#100000000000000000000000000000101#\n", data_error, 0, "\n"},
      {"3#12112122212110202101#\n", value, 2147483647, "\n"},
      {"3#12112122212110202102#\n", data_error, 0, "\n"},
      {"-3#12112122212110202102#\n", value, min_int, "\n"},
      {"-3#12112122212110202110#\n", data_error, 0, "\n"},
      {"3#102002022201221112000#\n", data_error, 0, "\n"},
      {"4#1333333333333333#\n", value, 2147483647, "\n"},
      {"4#2000000000000000#\n", data_error, 0, "\n"},
      {"-4#2000000000000000#\n", value, min_int, "\n"},
      {"-4#2000000000000001#\n", data_error, 0, "\n"},
      {"4#10000000000000011#\n", data_error, 0, "\n"},
      {"5#13344223434042#\n", value, 2147483647, "\n"},
      {"5#13344223434043#\n", data_error, 0, "\n"},
      {"-5#13344223434043#\n", value, min_int, "\n"},
      {"-5#13344223434044#\n", data_error, 0, "\n"},
      {"5#32244002423201#\n", data_error, 0, "\n"},
      {"6#553032005531#\n", value, 2147483647, "\n"},
      {"6#553032005532#\n", data_error, 0, "\n"},
      {"-6#553032005532#\n", value, min_int, "\n"},
      {"-6#553032005533#\n", data_error, 0, "\n"},
      {"6#1550104015513#\n", data_error, 0, "\n"},
      {"7#104134211161#\n", value, 2147483647, "\n"},
      {"7#104134211162#\n", data_error, 0, "\n"},
      {"-7#104134211162#\n", value, min_int, "\n"},
      {"-7#104134211163#\n", data_error, 0, "\n"},
      {"7#211301422362#\n", data_error, 0, "\n"},
      {"8#17777777777#\n", value, 2147483647, "\n"},
      {"8#20000000000#\n", data_error, 0, "\n"},
      {"-8#20000000000#\n", value, min_int, "\n"},
      {"-8#20000000001#\n", data_error, 0, "\n"},
      {"8#40000000005#\n", data_error, 0, "\n"},
      {"9#5478773671#\n", value, 2147483647, "\n"},
      {"9#5478773672#\n", data_error, 0, "\n"},
      {"-9#5478773672#\n", value, min_int, "\n"},
      {"-9#5478773673#\n", data_error, 0, "\n"},
      {"9#12068657460#\n", data_error, 0, "\n"},
      {"10#2147483647#\n", value, 2147483647, "\n"},
      {"10#2147483648#\n", data_error, 0, "\n"},
      {"-10#2147483648#\n", value, min_int, "\n"},
      {"-10#2147483649#\n", data_error, 0, "\n"},
      {"10#4294967301#\n", data_error, 0, "\n"},
      {"11#a02220281#\n", value, 2147483647, "\n"},
      {"11#a02220282#\n", data_error, 0, "\n"},
      {"-11#a02220282#\n", value, min_int, "\n"},
      {"-11#a02220283#\n", data_error, 0, "\n"},
      {"11#1904440559#\n", data_error, 0, "\n"},
      {"12#4BB2308A7#\n", value, 2147483647, "\n"},
      {"12#4BB2308A8#\n", data_error, 0, "\n"},
      {"-12#4BB2308A8#\n", value, min_int, "\n"},
      {"-12#4BB2308A9#\n", data_error, 0, "\n"},
      {"12#9BA461599#\n", data_error, 0, "\n"},
      {"13#282ba4aaa#\n", value, 2147483647, "\n"},
      {"13#282ba4aab#\n", data_error, 0, "\n"},
      {"-13#282ba4aab#\n", value, min_int, "\n"},
      {"-13#282ba4aac#\n", data_error, 0, "\n"},
      {"13#535a79891#\n", data_error, 0, "\n"},
      {"14#1652CA931#\n", value, 2147483647, "\n"},
      {"14#1652CA932#\n", data_error, 0, "\n"},
      {"-14#1652CA932#\n", value, min_int, "\n"},
      {"-14#1652CA933#\n", data_error, 0, "\n"},
      {"14#2CA5B7469#\n", data_error, 0, "\n"},
      {"15#c87e66b7#\n", value, 2147483647, "\n"},
      {"15#c87e66b8#\n", data_error, 0, "\n"},
      {"-15#c87e66b8#\n", value, min_int, "\n"},
      {"-15#c87e66b9#\n", data_error, 0, "\n"},
      {"15#1a20dcd86#\n", data_error, 0, "\n"},
      {"16#7FFFFFFF#\n", value, 2147483647, "\n"},
      {"16#80000000#\n", data_error, 0, "\n"},
      {"-16#80000000#\n", value, min_int, "\n"},
      {"-16#80000001#\n", data_error, 0, "\n"},
      {"16#100000005#\n", data_error, 0, "\n"},
      // End of input.
      {"42", value, 42, ""},
      {"-0", value, 0, ""},
      {"16#FF#", value, 255, ""},
      {"1E3", value, 1000, ""},
      {"-", data_error, 0, ""},
      {"+", data_error, 0, ""},
      {"16#FF", data_error, 0, ""},
      {"1E", data_error, 0, ""},
      {"1_", data_error, 0, ""},
      {"  \n\n", end_error, 0, ""},
      {"", end_error, 0, ""},
      // Bytes that are not text: 255 is a character, not the end of input.
      {"\xff\n", data_error, 0, "\xff\n"},
      {"12\xff\n", value, 12, "\xff\n"},
      {"\0"
       "5\n"sv,
       data_error, 0,
       "\0"
       "5\n"sv},
      {"5\0\n"sv, value, 5, "\0\n"sv},
      {"\xff"
       "9\0\n"sv,
       data_error, 0,
       "\xff"
       "9\0\n"sv},
      // CR LF is one line end; any other CR is an ordinary character.
      {"42\r\n", value, 42, "\r\n"},
      {"\r\n\r\n 42\r\n", value, 42, "\r\n"},
      {"-\r\n", data_error, 0, "\r\n"},
      {"\r42\n", data_error, 0, "\r42\n"},
      {"4\r2\n", value, 4, "\r2\n"},
      {"42\r", value, 42, "\r"},
      {"42\r\n7\r\n", value, 42, "\r\n7\r\n"},
      {"\r\r\n5\n", data_error, 0, "\r\r\n5\n"},
      // Literals longer than the literal limit are taken in full and rejected.
      {view(detail::at_the_limit), value, 42, "\n"},
      {view(detail::at_the_limit_negative), value, -42, "\n"},
      {view(detail::one_past_the_limit), data_error, 0, "\n"},
      {view(detail::one_past_the_limit_negative), data_error, 0, "\n"},
      {view(detail::far_past_the_limit), data_error, 0, "\n"},
      // Form feed: a page end on a regular file, an ordinary character elsewhere.
      {"\f42\n", data_error, 0, "\f42\n", not_regular_file},
      {"\f42\n", value, 42, "\n", regular_file},
      {"\n\f\n 7\n", data_error, 0, "\f\n 7\n", not_regular_file},
      {"\n\f\n 7\n", value, 7, "\n", regular_file},
      {"\f\f", data_error, 0, "\f\f", not_regular_file},
      {"\f\f", end_error, 0, "", regular_file},
      {"42\f\n", value, 42, "\f\n"},
      {"1\f2\n", value, 1, "\f2\n"},
  });
}();

}  // namespace test_support
