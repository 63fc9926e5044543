/*
 * Turns one console::try_get call into a plain value that compares with ==: an empty optional or a
 * caught exception becomes an outcome with value 0. A table row is brought to the same form, and
 * describe gives the text for both.
 */
#include "tests/support/integer_read.h"

#include <optional>
#include <ostream>

#include "console/integer_input.h"
#include "console/io_errors.h"
#include "tests/support/current_file.h"

namespace test_support {

integer_read read_integer(console::text_file& file) {
  // It needs a name: an unnamed temporary would be gone before try_get runs.
  const current_file_is redirected(console::current_input, file);
  try {
    const std::optional<std::int32_t> value = console::try_get();
    return value ? integer_read{integer_outcome::value, *value}
                 : integer_read{integer_outcome::data_error, 0};
  } catch (const console::END_ERROR&) {
    return {integer_outcome::end_error, 0};
  } catch (const console::DEVICE_ERROR&) {
    return {integer_outcome::device_error, 0};
  }
}

integer_read expected_read(const integer_case& row) noexcept {
  // A row's value counts only with outcome value, since == compares both fields and failed reads
  // carry 0.
  return {row.outcome, row.outcome == integer_outcome::value ? row.value : 0};
}

std::string describe(const integer_read& read) {
  switch (read.outcome) {
    case integer_outcome::value:
      return "value " + std::to_string(read.value);
    case integer_outcome::data_error:
      return "rejected";
    case integer_outcome::end_error:
      return "END_ERROR";
    case integer_outcome::device_error:
      return "DEVICE_ERROR";
  }
  return "?";
}

void PrintTo(const integer_read& read, std::ostream* out) { *out << describe(read); }

}  // namespace test_support
