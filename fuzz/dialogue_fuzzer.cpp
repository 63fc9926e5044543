// The whole dialogue on arbitrary bytes as standard input, on a pipe and on a
// regular file, run in-process: standard input and standard output are the
// console layer's own records on real streams, and the END_ERROR that ends a
// run cut short is caught here instead of by the program's last-chance
// handler, which would end the process. (The process tests check the report
// and the exit status of the real program.)
//
// Every run must end: normally, with "This program has ended normally." as its
// last line, or through END_ERROR, with standard input used up. Every line it
// writes must be one the dialogue can write, in an order it can write them.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "console/io_errors.h"
#include "console/standard_files.h"
#include "console/text_file.h"
#include "console/text_output.h"
#include "driver/dialogue_texts.h"
#include "driver/get_list.h"
#include "driver/main_procedure.h"
#include "driver/rejected_answer.h"
#include "tests/support/byte_stream.h"
#include "tests/support/recording_stream.h"

namespace {

using test_support::source;

namespace texts = driver::texts;

[[noreturn]] void fail(std::string_view why, std::string_view output) {
  std::fprintf(stderr, "dialogue: %.*s\n--- output ---\n%.*s\n--- end ---\n", static_cast<int>(why.size()),
               why.data(), static_cast<int>(output.size()), output.data());
  std::abort();
}

// `field` is `value` in decimal, right-justified in `width` characters (a
// longer image whole), for some value for which `allowed` holds.
template <typename Allowed>
bool is_integer_field(std::string_view field, std::size_t width, Allowed allowed) {
  const std::size_t blanks = field.find_first_not_of(' ');
  if (blanks == std::string_view::npos) {
    return false;
  }
  std::string_view image = field.substr(blanks);
  if (field.size() > width && blanks != 0) {
    return false;
  }
  if (field.size() < width) {
    return false;
  }
  const bool negative = image.starts_with('-');
  if (negative) {
    image.remove_prefix(1);
  }
  if (image.empty() || image.size() > 10 || (image.size() > 1 && image.front() == '0') ||
      image.find_first_not_of("0123456789") != std::string_view::npos || (negative && image == "0")) {
    return false;
  }
  std::int64_t value = 0;
  for (const char digit : image) {
    value = 10 * value + (digit - '0');
  }
  value = negative ? -value : value;
  return value >= INT32_MIN && value <= INT32_MAX && allowed(value);
}

bool is_result(std::string_view text) {
  if (text == texts::not_found) {
    return true;
  }
  return text.starts_with(texts::found) &&
         is_integer_field(text.substr(texts::found.size()), texts::location_width, [](std::int64_t location) {
           return location >= 1 && location <= driver::list_type::capacity;
         });
}

bool is_refused_count(std::string_view line) {
  using texts::constraint_end;
  using texts::constraint_start;
  if (!line.starts_with(constraint_start) || !line.ends_with(constraint_end) ||
      line.size() < constraint_start.size() + constraint_end.size()) {
    return false;
  }
  const std::string_view field =
      line.substr(constraint_start.size(), line.size() - constraint_start.size() - constraint_end.size());
  return is_integer_field(field, texts::count_width, [](std::int64_t count) {
    return count < 0 || count > driver::list_type::capacity;
  });
}

// What the dialogue may write next.
enum class expecting {
  count_question,
  reply_to_count,    // waits for the count; then a refusal or the elements question
  reply_to_element,  // waits for an element; then a refusal or the search question
  search_question,   // after a rejected search value
  blank_line,        // after the result
  closing_line,
  nothing_after_closing_line,
  nothing_after_unanswered_search_question,
};

// Follows the output of one run line by line; each step checks one line
// against what the dialogue may write there and says what may come next.
class output_checker {
 public:
  explicit output_checker(std::string_view output) : output_(output) {}

  // Whether the run ended normally, with the closing line; a run cut short by
  // the end of input gives false.
  bool check() {
    const std::vector<std::string_view> lines = lines_ending_in_lf();
    if (lines.empty() || lines.front() != texts::banner) {
      reject("the banner is missing");
    }
    expecting next = expecting::count_question;
    for (std::size_t at = 1; at < lines.size(); ++at) {
      next = step(next, lines[at]);
    }
    check_stops_where_the_dialogue_may_stop(next);
    return next == expecting::nothing_after_closing_line;
  }

 private:
  [[noreturn]] void reject(std::string_view why) const { fail(why, output_); }

  std::vector<std::string_view> lines_ending_in_lf() const {
    if (!output_.empty() && !output_.ends_with('\n')) {
      reject("the output does not end with a line end");
    }
    std::vector<std::string_view> lines;
    for (std::string_view rest = output_; !rest.empty();) {
      const std::size_t end = rest.find('\n');
      lines.push_back(rest.substr(0, end));
      rest.remove_prefix(end + 1);
    }
    return lines;
  }

  expecting step(expecting next, std::string_view line) const {
    switch (next) {
      case expecting::count_question:
        return check_count_question(line);
      case expecting::reply_to_count:
        return check_reply_to_count(line);
      case expecting::reply_to_element:
        return check_reply_to_element(line);
      case expecting::search_question:
        return check_search_question_and_reply(line);
      case expecting::blank_line:
        return check_blank_line_after_result(line);
      case expecting::closing_line:
        return check_closing_line(line);
      case expecting::nothing_after_closing_line:
        reject("output after the closing line");
      case expecting::nothing_after_unanswered_search_question:
        reject("output after an unanswered search question");
    }
    reject("unknown expectation");
  }

  expecting check_count_question(std::string_view line) const {
    if (line != texts::count_question) {
      reject("expected the count question");
    }
    return expecting::reply_to_count;
  }

  expecting check_reply_to_count(std::string_view line) const {
    if (line == texts::data_error || is_refused_count(line)) {
      return expecting::count_question;
    }
    if (line == texts::elements_question) {
      return expecting::reply_to_element;
    }
    reject("unexpected line after the count question");
  }

  // A rejected element is answered without asking again; the search question
  // follows the last element.
  expecting check_reply_to_element(std::string_view line) const {
    if (line == texts::data_error) {
      return expecting::reply_to_element;
    }
    return check_search_question_and_reply(line);
  }

  // The answer is not echoed, so the reply to the search question shares its
  // line: a refusal, the result, or nothing when the input ended there (the
  // shutdown ended the line).
  expecting check_search_question_and_reply(std::string_view line) const {
    if (!line.starts_with(texts::search_question)) {
      reject("expected the search question");
    }
    const std::string_view reply = line.substr(texts::search_question.size());
    if (reply == texts::data_error) {
      return expecting::search_question;
    }
    if (reply.empty()) {
      return expecting::nothing_after_unanswered_search_question;
    }
    if (is_result(reply)) {
      return expecting::blank_line;
    }
    reject("unexpected answer to the search question");
  }

  expecting check_blank_line_after_result(std::string_view line) const {
    if (!line.empty()) {
      reject("expected an empty line after the result");
    }
    return expecting::closing_line;
  }

  expecting check_closing_line(std::string_view line) const {
    if (line != texts::closing) {
      reject("expected the closing line");
    }
    return expecting::nothing_after_closing_line;
  }

  // A run ends normally after the closing line, or through the end of input
  // where the dialogue waits for an answer.
  void check_stops_where_the_dialogue_may_stop(expecting next) const {
    switch (next) {
      case expecting::reply_to_count:
      case expecting::reply_to_element:
      case expecting::nothing_after_closing_line:
      case expecting::nothing_after_unanswered_search_question:
        return;
      case expecting::count_question:
      case expecting::search_question:
      case expecting::blank_line:
      case expecting::closing_line:
        reject("the output stops where the dialogue never waits for input");
    }
  }

  std::string_view output_;
};

void run_dialogue(std::string_view raw, source kind) {
  const test_support::owned_stream input = test_support::stream_holding(kind, raw);
  const test_support::recording_stream output;
  console::open_on_stream(console::standard_input, input.get(), console::file_mode::IN_FILE, false);
  console::open_on_stream(console::standard_output, output.stream(), console::file_mode::OUT_FILE, false);
  console::make_unbuffered(console::standard_output);

  bool ended_normally = false;
  try {
    driver::main_procedure();
    ended_normally = true;
  } catch (const console::END_ERROR&) {
    if (console::standard_input.reader.peek(console::standard_input.stream) != EOF) {
      fail("END_ERROR before the end of the input", {});
    }
  }
  // As at shutdown: end an unfinished output line.
  console::close(console::standard_output);
  console::close(console::standard_input);
  const std::string& text = output.accepted();
  if (output_checker(text).check() != ended_normally) {
    fail(ended_normally ? "a normal end without the closing line" : "the closing line on a run cut short",
         text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two whole discards of a rejected line, with room for the rest of a session.
  if (size > 2 * (driver::discard_limit + 1) + 4096) {
    return 0;
  }
  test_support::on_each_standard_input(test_support::as_chars({data, size}), run_dialogue);
  return 0;
}
