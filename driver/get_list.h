#pragma once

// The first half of the dialogue: how many elements (0..10), then the elements.

#include <array>
#include <cstdint>

namespace driver {

// Exactly ten integers, indexed 1..10.
class list_type {
 public:
  static constexpr std::int32_t capacity = 10;

  // An index outside 1..10 stops the program: std::array's own bounds check
  // is on in every build.
  [[nodiscard]] std::int32_t& operator[](std::int32_t index) noexcept {
    return slots_[static_cast<std::size_t>(index - 1)];
  }
  [[nodiscard]] const std::int32_t* data() const noexcept { return slots_.data(); }

 private:
  std::array<std::int32_t, capacity> slots_;  // left unset: only slots 1..count are ever read
};

// Asks for the count until an integer in 0..10 is given, then reads that many
// integers into slots 1..count of `list` and returns the count. An answer that
// is not an integer is thrown away to the end of its line and asked for again;
// a count out of range is refused and asked for again. END_ERROR and
// DEVICE_ERROR pass through.
[[nodiscard]] std::int32_t get_list(list_type& list);

}  // namespace driver
