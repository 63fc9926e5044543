#pragma once

// Texts for tests: long lines and messages, and bytes shown readably in a
// failure message.

#include <cstddef>
#include <string>
#include <string_view>

namespace test_support {

// Letters a..z over and over, so that two pieces of a long text differ.
inline std::string letters(std::size_t length) {
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>('a' + i % 26);
  }
  return text;
}

// `text` with LF as \n and every other byte outside printable ASCII as \xhh.
inline std::string escaped(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '\n') {
      out += "\\n";
    } else if (byte < 32 || byte > 126) {
      constexpr std::string_view hex = "0123456789abcdef";
      out += "\\x";
      out += hex[byte / 16];
      out += hex[byte % 16];
    } else {
      out += ch;
    }
  }
  return out;
}

}  // namespace test_support
