// Arbitrary bytes as standard input to the integer reader, on a pipe and on a
// regular file, checked against the rules in tests/support/integer_oracle.h.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/integer_input.h"
#include "tests/support/byte_stream.h"
#include "tests/support/integer_oracle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Inputs reach well past the literal limit, and no further: past it a
  // longer literal is only more of the same.
  if (size > 4 * (console::literal_limit + 1)) {
    return 0;
  }
  test_support::on_each_standard_input(test_support::as_chars({data, size}), [](std::string_view bytes,
                                                                                test_support::source kind) {
    if (const auto found = test_support::integer_reader_mismatch(bytes, kind)) {
      std::fprintf(stderr, "integer reader on a %s: %s\n", test_support::name(kind).data(), found->c_str());
      std::abort();
    }
  });
  return 0;
}
