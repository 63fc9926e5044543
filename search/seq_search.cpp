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

std::int32_t sequential_search(const integer_array& list, std::int32_t value) {
  if (list.lower_bound() < 0) {
    throw errors::CONSTRAINT_ERROR(errors::location_tag::here(), "range check failed");
  }
  // The cursor is 64 bits wide so that an upper bound of 2147483647 still
  // ends the scan instead of wrapping around.
  std::int64_t first_index = list.lower_bound();
  if (list.upper_bound() < 0) {
    throw errors::CONSTRAINT_ERROR(errors::location_tag::here(), "range check failed");
  }
  const std::int64_t last_index = list.upper_bound();
  bool found = false;

  while (!found && first_index <= last_index) {
    if (list[first_index] == value) {
      found = true;
    } else {
      ++first_index;
    }
  }

  const std::int32_t location = found ? static_cast<std::int32_t>(first_index) : 0;
  return location;
}

}  // namespace seq_search
