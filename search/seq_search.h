#pragma once

// Sequential search over a caller's integers, in the caller's own index
// numbering. Pure: no input or output, no state, no allocation.

#include <cstdint>
#include <span>

namespace seq_search {

// A read-only view of contiguous integers with their own index bounds: the
// element with index i (lower_bound <= i <= upper_bound) is elements[i - lower_bound].
// Empty when upper_bound < lower_bound; any 32-bit bounds are valid here.
class integer_array {
 public:
  // `elements` must hold exactly upper_bound - lower_bound + 1 integers (none
  // when the bounds describe an empty sequence).
  integer_array(std::span<const std::int32_t> elements, std::int32_t lower_bound,
                std::int32_t upper_bound) noexcept;

  [[nodiscard]] std::int32_t lower_bound() const noexcept { return lower_; }
  [[nodiscard]] std::int32_t upper_bound() const noexcept { return upper_; }
  [[nodiscard]] std::int32_t operator[](std::int64_t index) const noexcept;

 private:
  std::span<const std::int32_t> elements_;
  std::int32_t lower_;
  std::int32_t upper_;
};

// The index of the first element equal to `value`, scanning from the lower
// bound upwards, or 0 when none is equal (so a match at index 0 reads as no
// match). Raises errors::CONSTRAINT_ERROR ("<file>:<line> range check failed")
// before reading any element when the lower bound is negative, or else when
// the upper bound is negative.
[[nodiscard]] std::int32_t sequential_search(const integer_array& list, std::int32_t value);

}  // namespace seq_search
