#include "search/seq_search.h"

#include <cassert>

#include "errors/error_kinds.h"

namespace seq_search {

integer_array::integer_array(std::span<const std::int32_t> elements, std::int32_t lower_bound,
                             std::int32_t upper_bound) noexcept
    : elements_(elements), lower_(lower_bound), upper_(upper_bound) {
  [[maybe_unused]] const std::int64_t length =
      upper_bound < lower_bound ? 0 : std::int64_t{upper_bound} - lower_bound + 1;
  assert(static_cast<std::int64_t>(elements.size()) == length);
}

// An index outside the bounds stops the program: std::span's own bounds
// check is on in every build.
std::int32_t integer_array::operator[](std::int64_t index) const noexcept {
  return elements_[static_cast<std::size_t>(index - lower_)];
}

namespace {

[[noreturn]] void raise_range_check_failed(errors::location_tag where) {
  throw errors::CONSTRAINT_ERROR(where, "range check failed");
}

}  // namespace

std::int32_t sequential_search(const integer_array& list, std::int32_t value) {
  // Each bound is checked by a statement of its own, so that the message
  // names the one that failed; the lower one first.
  if (list.lower_bound() < 0) {
    raise_range_check_failed(errors::location_tag::here());
  }
  if (list.upper_bound() < 0) {
    raise_range_check_failed(errors::location_tag::here());
  }
  // The cursor is 64 bits wide so that an upper bound of 2147483647 still
  // ends the scan instead of wrapping around.
  for (std::int64_t index = list.lower_bound(); index <= list.upper_bound(); ++index) {
    if (list[index] == value) {
      return static_cast<std::int32_t>(index);
    }
  }
  return 0;
}

}  // namespace seq_search
