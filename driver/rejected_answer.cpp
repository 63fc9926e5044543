#include "driver/rejected_answer.h"

#include <array>

#include "console/text_input.h"
#include "console/text_output.h"
#include "driver/dialogue_texts.h"

namespace driver {

void handle_rejected_answer() {
  std::array<char, discard_limit> item;  // scratch: what it receives is thrown away
  static_cast<void>(console::get_line(item));
  console::put(texts::data_error);
  console::new_line(1);
}

}  // namespace driver
