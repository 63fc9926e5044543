#include "driver/get_list.h"

#include <optional>

#include "console/integer_input.h"
#include "console/text_output.h"
#include "driver/dialogue_texts.h"
#include "driver/rejected_answer.h"

namespace driver {

namespace {

constexpr bool in_range(std::int32_t count) noexcept { return count >= 0 && count <= list_type::capacity; }

// The handler of a refused count. The rest of the line stays: the next answer
// may already be on it.
void report_range_error(std::int32_t count) {
  console::put(texts::constraint_start);
  console::put(count, texts::count_width, console::default_base);
  console::put(texts::constraint_end);
  console::new_line(1);
}

// The question is written again on every attempt.
std::int32_t ask_count() {
  for (;;) {
    console::put_line(texts::count_question);
    const std::optional<std::int32_t> count = console::try_get();
    if (!count) {
      handle_rejected_answer();
    } else if (!in_range(*count)) {
      report_range_error(*count);
    } else {
      return *count;
    }
  }
}

// A bad element is read again for the same slot, without a prompt; the slot
// is written only with an accepted answer.
void read_element(list_type& list, std::int32_t index) {
  for (;;) {
    if (const std::optional<std::int32_t> element = console::try_get()) {
      list[index] = *element;
      return;
    }
    handle_rejected_answer();
  }
}

}  // namespace

std::int32_t get_list(list_type& list) {
  const std::int32_t count = ask_count();
  console::put_line(texts::elements_question);
  for (std::int32_t index = 1; index <= count; ++index) {
    read_element(list, index);
  }
  return count;
}

}  // namespace driver
