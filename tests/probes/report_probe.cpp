// Starts the run-time frame and ends the run the way the chosen mode says, by
// the path the program's own entry takes, so that a test can see the
// uncaught-error report and the shutdown byte for byte.
//
//   report_probe <mode>
//
//   empty-message      an error without a message
//   carriage-returns   a message with CR characters in it
//   line-feed          a message with an LF in it
//   long-message       a message of 250 characters
//   end-of-input       the search question, then an integer read at end of input
//   normal-end         a closing line, then the shutdown twice
//   unfinished-line    text without a line end, the shutdown, the same again
//   line-end-refused   text without a line end, then standard output turned
//                      to /dev/full, so that the shutdown's line end fails

#include <cstdio>
#include <string>
#include <string_view>

#include "console/integer_input.h"
#include "console/text_file.h"
#include "console/text_output.h"
#include "errors/error_kinds.h"
#include "lifecycle/runtime.h"
#include "tests/support/text.h"

#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

using test_support::letters;

int run(std::string_view mode) {
  if (mode == "empty-message") {
    throw errors::CONSTRAINT_ERROR();
  }
  if (mode == "carriage-returns") {
    throw errors::PROGRAM_ERROR("one\rtwo\r\nthree\r");
  }
  if (mode == "line-feed") {
    throw errors::PROGRAM_ERROR("first line\nsecond line");
  }
  if (mode == "long-message") {
    throw errors::STORAGE_ERROR(letters(250));
  }
  if (mode == "end-of-input") {
    console::put("Input value for which to search: ");
    static_cast<void>(console::try_get());
    return 3;
  }
  if (mode == "normal-end") {
    console::put_line("This program has ended normally.");
    lifecycle::finalize_runtime();
    lifecycle::finalize_runtime();
    return lifecycle::exit_status;
  }
  if (mode == "unfinished-line") {
    // Standard output is opened again after the shutdown, with an unfinished
    // line; only a second shutdown that really ran would end that line.
    console::put("unfinished");
    lifecycle::finalize_runtime();
    console::open_on_stream(console::standard_output, stdout, console::file_mode::OUT_FILE, true);
    console::put("again");
    lifecycle::finalize_runtime();
    return lifecycle::exit_status;
  }
  if (mode == "line-end-refused") {
    console::put("unfinished");
#if defined(__unix__)
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0 || dup2(full, STDOUT_FILENO) < 0) {
      std::perror("report_probe: /dev/full");
      return 2;
    }
#endif
    lifecycle::finalize_runtime();
    return lifecycle::exit_status;
  }
  std::fputs("report_probe: unknown mode\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: report_probe <mode>\n", stderr);
    return 2;
  }
  try {
    lifecycle::init_runtime();
    return run(argv[1]);
  } catch (const errors::error& error) {
    lifecycle::last_chance_handler(error);
  }
}
