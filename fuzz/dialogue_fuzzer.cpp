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
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "console/io_errors.h"
#include "console/text_file.h"
#include "console/text_input.h"
#include "driver/main_procedure.h"
#include "input_stream.h"

namespace {

using fuzz_support::input_kind;

constexpr std::string_view banner = "This program will create and search through a list.";
constexpr std::string_view count_question = "Enter number of test elements (0-10).";
constexpr std::string_view data_error = "Data Error: that is not an integer. ";
constexpr std::string_view constraint_start = "Constraint Error: ";
constexpr std::string_view constraint_end = " is not in the range 0-10. ";
constexpr std::string_view elements_question = "Enter the test elements, one per line.";
constexpr std::string_view search_question = "Input value for which to search: ";
constexpr std::string_view found = "Search value found at location ";
constexpr std::string_view not_found = "Search value not found in list";
constexpr std::string_view closing = "This program has ended normally.";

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
  if (text == not_found) {
    return true;
  }
  return text.starts_with(found) && is_integer_field(text.substr(found.size()), 2, [](std::int64_t location) {
           return location >= 1 && location <= 10;
         });
}

bool is_refused_count(std::string_view line) {
  if (!line.starts_with(constraint_start) || !line.ends_with(constraint_end) ||
      line.size() < constraint_start.size() + constraint_end.size()) {
    return false;
  }
  const std::string_view field =
      line.substr(constraint_start.size(), line.size() - constraint_start.size() - constraint_end.size());
  return is_integer_field(field, 4, [](std::int64_t count) { return count < 0 || count > 10; });
}

enum class stage { count_asked, count_answered, elements, search_answered, gap, closed };

// Follows the output line by line through the dialogue's stages; returns
// whether a run that ends here ended normally.
bool check_output(std::string_view output) {
  if (!output.empty() && !output.ends_with('\n')) {
    fail("the output does not end with a line end", output);
  }
  std::string_view rest = output;
  auto next_line = [&rest]() {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
  };
  if (rest.empty() || next_line() != banner) {
    fail("the banner is missing", output);
  }
  stage now = stage::count_answered;
  while (!rest.empty()) {
    const std::string_view line = next_line();
    switch (now) {
      case stage::count_answered:
        if (line != count_question) {
          fail("expected the count question", output);
        }
        now = stage::count_asked;
        break;
      case stage::count_asked:
        if (line == data_error || is_refused_count(line)) {
          now = stage::count_answered;
        } else if (line == elements_question) {
          now = stage::elements;
        } else {
          fail("unexpected line after the count question", output);
        }
        break;
      case stage::elements:
      case stage::search_answered:
        if (now == stage::elements && line == data_error) {
          break;
        }
        if (!line.starts_with(search_question)) {
          fail("expected the search question", output);
        }
        if (line.substr(search_question.size()) == data_error) {
          now = stage::search_answered;
        } else if (line.size() == search_question.size()) {
          // End of input at the question; shutdown ended its line.
          if (!rest.empty()) {
            fail("output after an unanswered search question", output);
          }
          return false;
        } else if (is_result(line.substr(search_question.size()))) {
          now = stage::gap;
        } else {
          fail("unexpected answer to the search question", output);
        }
        break;
      case stage::gap:
        if (!line.empty()) {
          fail("expected an empty line after the result", output);
        }
        now = stage::closed;
        break;
      case stage::closed:
        if (line != closing || !rest.empty()) {
          fail("expected the closing line, and nothing after it", output);
        }
        return true;
    }
  }
  if (now == stage::count_answered || now == stage::search_answered || now == stage::gap ||
      now == stage::closed) {
    fail("the output stops where the dialogue never waits for input", output);
  }
  return false;
}

void run_dialogue(std::span<const std::uint8_t> raw, input_kind kind) {
  std::FILE* input = fuzz_support::open_input(raw, kind);
  if (input == nullptr) {
    return;
  }
  char* output_bytes = nullptr;
  std::size_t output_size = 0;
  std::FILE* output = ::open_memstream(&output_bytes, &output_size);
  if (output == nullptr) {
    std::fclose(input);
    return;
  }
  console::open_on_stream(console::standard_input, input, console::file_mode::IN_FILE, false);
  console::open_on_stream(console::standard_output, output, console::file_mode::OUT_FILE, false);

  bool ended_normally = false;
  try {
    driver::main_procedure();
    ended_normally = true;
  } catch (const console::END_ERROR&) {
    if (console::getc(console::standard_input) != EOF) {
      fail("END_ERROR before the end of the input", {});
    }
  }
  // As at shutdown: end an unfinished output line, empty the open-file list.
  console::close(console::standard_output);
  console::close(console::standard_input);
  if (console::first_open_file() != nullptr) {
    fail("files left open", {});
  }
  std::fclose(input);
  std::fclose(output);

  const std::string text(output_bytes, output_size);
  std::free(output_bytes);
  if (check_output(text) != ended_normally) {
    fail(ended_normally ? "a normal end without the closing line" : "the closing line on a run cut short",
         text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> raw(data, size);
  for (const input_kind kind : fuzz_support::input_kinds) {
    run_dialogue(raw, kind);
  }
  return 0;
}
