#include "driver/get_list.h"

#include "console/integer_input.h"
#include "console/io_errors.h"
#include "console/text_output.h"
#include "driver/data_error.h"
#include "errors/error_kinds.h"

namespace driver {

namespace {

std::int32_t ask_count(discard_buffer& item) {
  std::int32_t count = 0;
  for (;;) {
    try {
      console::put_line("Enter number of test elements (0-10).");
      count = console::get();
      if (count >= 0 && count <= list_type::capacity) {
        return count;
      }
      throw errors::CONSTRAINT_ERROR();
    } catch (const console::DATA_ERROR&) {
      report_data_error(item);
    } catch (const errors::CONSTRAINT_ERROR&) {
      // The rest of the line stays: the next answer may already be on it.
      console::put("Constraint Error: ");
      console::put(count, 4, console::default_base);
      console::put(" is not in the range 0-10. ");
      console::new_line(1);
    }
  }
}

void read_element(list_type& list, std::int32_t index, discard_buffer& item) {
  for (;;) {
    try {
      list[index] = console::get();
      return;
    } catch (const console::DATA_ERROR&) {
      report_data_error(item);
    }
  }
}

}  // namespace

std::int32_t get_list(list_type& list) {
  discard_buffer item;
  const std::int32_t count = ask_count(item);
  console::put_line("Enter the test elements, one per line.");
  for (std::int32_t index = 1; index <= count; ++index) {
    read_element(list, index, item);
  }
  return count;
}

}  // namespace driver
