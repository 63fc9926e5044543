#pragma once

// One read of the integer reader as a value, so that the unit tests and the
// fuzz target compare and show what a read did the same way.

#include <cstdint>
#include <iosfwd>
#include <string>

#include "console/text_file.h"
#include "tests/support/integer_cases.h"

namespace test_support {

struct integer_read {
  integer_outcome outcome = integer_outcome::end_error;
  std::int32_t value = 0;  // 0 unless outcome is value

  friend bool operator==(const integer_read&, const integer_read&) = default;
};

// console::try_get with console::current_input set to `file` for the read: a
// rejected answer as data_error, END_ERROR and DEVICE_ERROR caught; any other
// error goes on to the caller.
[[nodiscard]] integer_read read_integer(console::text_file& file);

// What a row of the table says the read gives.
[[nodiscard]] integer_read expected_read(const integer_case& row) noexcept;

// "value 42", "rejected", "END_ERROR" or "DEVICE_ERROR".
[[nodiscard]] std::string describe(const integer_read& read);
void PrintTo(const integer_read& read, std::ostream* out);

}  // namespace test_support
