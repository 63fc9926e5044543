// A rejected answer is an everyday event: the dialogue must meet it without
// the heap. This program counts every call of the C allocator (the C++ run
// time allocates each thrown exception there too) around whole dialogues
// with and without thousands of rejected answers.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <string>

#include "console/text_file.h"
#include "console/text_output.h"
#include "driver/main_procedure.h"
#include "tests/support/byte_stream.h"
#include "tests/support/console_file.h"
#include "tests/support/current_file.h"
#include "tests/support/input_stream.h"

// glibc lets a program replace its allocator by defining these four; the
// replacements count the calls and hand them on to glibc's own.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
}

namespace {
std::size_t allocations = 0;
}  // namespace

extern "C" {
void* malloc(std::size_t size) {
  ++allocations;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}
void* realloc(void* block, std::size_t size) {
  ++allocations;
  return __libc_realloc(block, size);
}
void free(void* block) { __libc_free(block); }
}

namespace {

std::string repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) {
    text += line;
  }
  return text;
}

// Runs the whole dialogue on `answers`, its output thrown away, and returns
// how many allocations it made.
std::size_t allocations_of_dialogue(const std::string& answers) {
  test_support::input_stream input(test_support::source::regular_file, answers);
  const test_support::owned_stream null_device(std::fopen("/dev/null", "w"));
  EXPECT_NE(null_device, nullptr);
  test_support::console_file output(null_device.get(), console::file_mode::OUT_FILE);
  console::make_unbuffered(output.file());

  const test_support::current_file_is redirected_input(console::current_input, input.file());
  const test_support::current_file_is redirected_output(console::current_output, output.file());
  // The C stream takes its buffer at its first read; that one is not the
  // dialogue's doing.
  static_cast<void>(input.file().reader.peek(input.file().stream));

  const std::size_t before = allocations;
  driver::main_procedure();
  return allocations - before;
}

TEST(RejectedAnswers, AllocateNothing) {
  const std::string normal = "2\n5\n6\n6\n";
  // Each kind of rejection at each question: text that is no integer, a
  // value that does not fit, a literal the scan rejects after loading it, and
  // a count out of range.
  const std::string rejecting = repeated("abc\n", 500) + repeated("4294967296\n", 500) +
                                repeated("11\n", 500) + "2\n" + repeated("-\n", 500) + "5\n" +
                                repeated("16#FF\n", 500) + "6\n" + repeated("1E\n", 500) + "6\n";

  const std::size_t baseline = allocations_of_dialogue(normal);
  EXPECT_EQ(allocations_of_dialogue(rejecting), baseline)
      << "3,000 rejected answers changed the number of allocations";
}

}  // namespace
