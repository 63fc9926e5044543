#include "driver/rejected_answer.h"

#include "console/text_input.h"
#include "console/text_output.h"
#include "driver/dialogue_texts.h"

namespace driver {

void handle_rejected_answer(discard_buffer& item) {
  [[maybe_unused]] const std::int32_t size = console::get_line(item);
  console::put(texts::data_error);
  console::new_line(1);
}

}  // namespace driver
