/*
 * Runs one session in a fixed order, each step feeding the next: the count from get_list bounds
 * the part of the list that is searched, and the location found picks the result text.
 */
#include "driver/main_procedure.h"

#include <cassert>
#include <optional>
#include <span>

#include "console/integer_input.h"
#include "console/text_output.h"
#include "driver/dialogue_texts.h"
#include "driver/get_list.h"
#include "driver/rejected_answer.h"
#include "search/seq_search.h"

namespace driver {

namespace {

// The question is written again, without a line end, after every rejection.
std::int32_t ask_search_value() {
  for (;;) {
    console::put(texts::search_question);
    if (const std::optional<std::int32_t> value = console::try_get()) {
      return *value;
    }
    handle_rejected_answer();
  }
}

}  // namespace

void main_procedure() {
  list_type list;

  console::put_line(texts::banner);
  const std::int32_t num_elements = get_list(list);
  assert(num_elements >= 0 && num_elements <= list_type::capacity);
  const std::int32_t search_value = ask_search_value();

  // Slots past num_elements are unset, so the span stops there: a count of 3 gives bounds 1..3, a
  // count of 0 an empty span.
  const seq_search::integer_array entered(
      std::span<const std::int32_t>(list.data(), static_cast<std::size_t>(num_elements)), 1, num_elements);
  const std::int32_t location = seq_search::sequential_search(entered, search_value);
  assert(location >= 0 && location <= num_elements);

  // Slots count from 1, which leaves 0 free to mean no match.
  if (location != 0) {
    console::put(texts::found);
    console::put(location, texts::location_width, console::default_base);
  } else {
    console::put(texts::not_found);
  }
  // The first line feed ends the result's line, the second leaves a blank one.
  console::new_line(2);
  console::put_line(texts::closing);
}

}  // namespace driver
