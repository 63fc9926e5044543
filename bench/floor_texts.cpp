// Writes the C header through which bench/floor.c takes the dialogue's texts,
// field widths, discard limit and output block from the program's own
// headers, so that the floor writes what the program writes without a second
// copy of it.
//
//   floor_texts OUTPUT

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/text_output.h"
#include "driver/dialogue_texts.h"
#include "driver/rejected_answer.h"

namespace {

void put_text(std::FILE* out, const char* name, std::string_view text) {
  std::fprintf(out, "static const char %s[] = \"", name);
  for (const char ch : text) {
    if (ch == '"' || ch == '\\') {
      std::fputc('\\', out);
    }
    std::fputc(ch, out);
  }
  std::fputs("\";\n", out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: floor_texts OUTPUT\n", stderr);
    return EXIT_FAILURE;
  }
  std::FILE* const out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return EXIT_FAILURE;
  }
  namespace texts = driver::texts;
  std::fputs("/* Made by bench/floor_texts from the program's headers. */\n", out);
  put_text(out, "banner", texts::banner);
  put_text(out, "count_question", texts::count_question);
  put_text(out, "data_error", texts::data_error);
  put_text(out, "constraint_start", texts::constraint_start);
  put_text(out, "constraint_end", texts::constraint_end);
  put_text(out, "elements_question", texts::elements_question);
  put_text(out, "search_question", texts::search_question);
  put_text(out, "found", texts::found);
  put_text(out, "not_found", texts::not_found);
  put_text(out, "closing", texts::closing);
  std::fprintf(out,
               "enum { count_width = %d, location_width = %d, discard_limit = %zu, put_line_block = %zu };\n",
               texts::count_width, texts::location_width, driver::discard_limit, console::put_line_block);
  if (std::ferror(out) != 0 || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
