#pragma once

// Text of a given length for tests that need long lines or messages.

#include <cstddef>
#include <string>

namespace test_support {

// Letters a..z over and over, so that two pieces of a long text differ.
inline std::string letters(std::size_t length) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>('a' + i % 26);
  }
  return text;
}

}  // namespace test_support
