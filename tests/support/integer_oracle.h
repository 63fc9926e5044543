#pragma once

// What the integer reader must do with given bytes as standard input, worked
// out from the written rules of the input syntax and independently of the
// reader's own code, and checked against what the reader does:
//   - which characters a read consumes: the blanks and line ends before the
//     number, then the longest run that still has the shape of a literal
//     (found by a small pattern matcher);
//   - whether the consumed literal is an integer and which value it has (a
//     grammar check and an arbitrary-precision evaluation), with one
//     deliberate rule of this program: a literal longer than
//     fixed::literal_limit is consumed in full and rejected;
//   - the line, page and column counters afterwards.
// Besides, a second read on the same stream must give what a first read on a
// fresh stream holding only the unread rest gives, and nothing but the unread
// rest may come out of the stream after a read. The fuzz target and the
// exhaustive test of short literals share it.

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/byte_stream.h"

namespace test_support {

// The first way in which reads of `bytes` from a stream of `kind` differ from
// the rules, described for a person; nothing when they keep them. Throws
// std::system_error when the system refuses the stream.
[[nodiscard]] std::optional<std::string> integer_reader_mismatch(std::string_view bytes, source kind);

}  // namespace test_support
