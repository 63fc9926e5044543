#include "driver/get_list.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using driver::list_type;

static_assert(list_type::capacity == 10, "the list holds the 0 to 10 elements the dialogue asks for");

// Bounds checks are on in every build: an index past the slots stops the
// program instead of writing over whatever lies beside the list.
TEST(list_type_death, index_outside_one_to_ten_stops_the_program) {
  list_type list;
  list[1] = 11;
  list[list_type::capacity] = 20;
  EXPECT_EQ(list.data()[0], 11);
  EXPECT_EQ(list.data()[list_type::capacity - 1], 20);
  for (const std::int32_t index : {0, list_type::capacity + 1}) {
    SCOPED_TRACE(testing::Message() << "index " << index);
    EXPECT_DEATH(list[index] = 1, "Assertion");
  }
}

}  // namespace
