#include "driver/get_list.h"

#include <gtest/gtest.h>

namespace {

// Bounds checks are on in every build: an index past the ten slots stops the
// program instead of writing over whatever lies beside the list.
TEST(list_type_death, index_outside_one_to_ten_stops_the_program) {
  driver::list_type list;
  list[1] = 11;
  list[10] = 20;
  EXPECT_EQ(list.data()[0], 11);
  EXPECT_EQ(list.data()[9], 20);
  for (const std::int32_t index : {0, 11}) {
    SCOPED_TRACE(testing::Message() << "index " << index);
    EXPECT_DEATH(list[index] = 1, "Assertion");
  }
}

}  // namespace
