#include "driver/rejected_answer.h"

#include "console/text_input.h"
#include "console/text_output.h"
#include "driver/dialogue_texts.h"

namespace driver {

void handle_rejected_answer() {
  static_cast<void>(console::skip_line(discard_limit));
  console::put(texts::data_error);
  console::new_line(1);
}

}  // namespace driver
