#pragma once

// The console layer's own CR LF translation and the character reads that
// depend on its state. Internal to console/: text_input.h publishes getc and
// ungetc, which are the reads below.
//
// Where the C library hands over CR LF unchanged, a CR directly followed by LF
// is read as one LF; any other CR is an ordinary character. Telling the two
// apart takes the character after the CR, its follower. A character taken
// back waits here too, where the layer translates: giving it back to the C
// stream would cost a call into the C library per read of a number.
// text_file::line_ends says what the layer has done beyond what the C stream
// knows:
//   none: nothing; the C stream holds all that is unread, and nothing pushed
//     back.
//   char_held: the character last returned, read from the stream as one
//     byte, was taken back and waits in text_file::held.
//   cr_read: the lone CR last returned was read past. Its follower waits in
//     the C push-back, or was the end of input, which the stream keeps (its
//     end-of-file indicator stays set, since nothing was pushed back).
//   cr_held: that CR was taken back. The follower keeps the C push-back slot
//     (or the stream its end of input), so the CR waits here instead.
//   crlf_read: the LF last returned stood for CR LF.
//   crlf_in_stream: that LF was taken back into the C push-back and still
//     stands for CR LF.
// So the C stream never holds more than one pushed-back character, the layer
// never more than one character of its own, and end of input, once read, is
// never pushed back and so stays end of input. Nothing
// outside this header (and line_ends.cpp) reads or writes the state. Where the
// C library translates (the Windows C run time's text mode), it stays none.

#include <array>
#include <cassert>
#include <cstdint>
#include <cstdio>

#include "console/platform.h"
#include "console/text_file.h"

namespace console::line_ends {

// The way to a file's state and held character, which no other part of the
// program reaches.
struct state_access {
  [[nodiscard]] static line_end_state& state(text_file& file) noexcept { return file.line_ends; }
  [[nodiscard]] static line_end_state state(const text_file& file) noexcept { return file.line_ends; }
  [[nodiscard]] static unsigned char& held(text_file& file) noexcept { return file.held; }
};

[[nodiscard]] inline line_end_state& state_of(text_file& file) noexcept { return state_access::state(file); }
[[nodiscard]] inline line_end_state state_of(const text_file& file) noexcept {
  return state_access::state(file);
}
[[nodiscard]] inline unsigned char& held_of(text_file& file) noexcept { return state_access::held(file); }

inline constexpr int line_feed = '\n';
inline constexpr int carriage_return = '\r';

inline constexpr bool translates_here = !platform::c_library_translates_line_ends;

// The reads that are not an ordinary character from the stream: any read in
// a state other than none, and a CR or the end of input just read from the
// stream (which also raises DEVICE_ERROR for a failed read). A refused
// take-back raises DEVICE_ERROR.
[[nodiscard]] int getc_after_look_ahead(text_file& file);
[[nodiscard]] int getc_cr_or_end(text_file& file, int ch);
void ungetc_after_look_ahead(int ch, text_file& file);
[[noreturn]] void raise_unread_refused();

// The classes of what a read can return, as bits, so that a run's test of a
// character is one table look-up and one bit test instead of a chain of
// comparisons (whose outcome the processor cannot predict on a mix of blanks
// and tabs, say). A lone CR counts as ordinary.
namespace char_class {
inline constexpr std::uint8_t ordinary = 1U << 0U;  // any character but a line end
inline constexpr std::uint8_t blank = 1U << 1U;     // space, horizontal tab
// Not to be handed on as read from the stream: a CR that may be the first
// half of a line end, and the end of input (which may be a failed read).
inline constexpr std::uint8_t needs_full_read = 1U << 2U;
inline constexpr std::uint8_t line_end = 1U << 3U;  // LF, or CR LF read as one LF
}  // namespace char_class

[[nodiscard]] consteval std::array<std::uint8_t, 257> make_class_table() {
  std::array<std::uint8_t, 257> table{};
  for (int ch = 0; ch <= 255; ++ch) {
    std::uint8_t classes = char_class::ordinary;
    if (ch == ' ' || ch == '\t') {
      classes = char_class::ordinary | char_class::blank;
    } else if (ch == line_feed) {
      classes = char_class::line_end;
    } else if (ch == carriage_return && translates_here) {
      classes = char_class::needs_full_read;
    }
    table[static_cast<std::size_t>(ch) + 1] = classes;
  }
  table[0] = char_class::needs_full_read;  // EOF
  return table;
}

inline constexpr std::array<std::uint8_t, 257> class_table = make_class_table();

// The classes of a character as read from the stream (0..255, or EOF).
[[nodiscard]] constexpr std::uint8_t classes_of(int ch) noexcept {
  // Through unsigned, so that the index needs no sign extension.
  return class_table[static_cast<unsigned>(ch) + 1U];
}

// Whether the layer holds a byte that the C stream has passed: a character
// or a CR taken back, or the CR of a CR LF whose LF was taken back.
[[nodiscard]] constexpr bool holds_passed_byte(line_end_state state) noexcept {
  return state == line_end_state::char_held || state == line_end_state::cr_held ||
         state == line_end_state::crlf_in_stream;
}

// Whether `ch`, as read from the stream in the state none, must go through
// getc_cr_or_end before it is handed on: a CR that may be half of a line end,
// or the end of input, which may be a failed read. (Sending any other
// character there too would only cost time: it comes back unchanged.)
[[nodiscard]] constexpr bool is_cr_or_end(int ch) noexcept {
  return ch == EOF || (translates_here && ch == carriage_return);
}

// The next character (0..255) or EOF. Checks nothing about the file and
// touches no counter.
[[nodiscard]] inline int getc(text_file& file) {
  if (translates_here && state_of(file) != line_end_state::none) {
    // A character taken back is read again before each number: here, not
    // through a call.
    if (state_of(file) == line_end_state::char_held) {
      state_of(file) = line_end_state::none;
      return held_of(file);
    }
    return getc_after_look_ahead(file);
  }
  const int ch = platform::read_char(file.stream);
  return is_cr_or_end(ch) ? getc_cr_or_end(file, ch) : ch;
}

// Takes back the character just read; EOF is taken back as nothing.
inline void ungetc(int ch, text_file& file) {
  if (ch == EOF) {
    return;
  }
  if (!translates_here) {
    if (platform::unread_char(ch, file.stream) == EOF) {
      raise_unread_refused();
    }
  } else if (state_of(file) == line_end_state::none) {
    held_of(file) = static_cast<unsigned char>(ch);
    state_of(file) = line_end_state::char_held;
  } else {
    ungetc_after_look_ahead(ch, file);
  }
}

// At the end of the run: where the layer holds a byte that the C stream has
// passed (a character taken back, a CR taken back, or the CR of a CR LF whose
// LF was taken back), a regular file is moved back over it, so that the C
// library's exit processing gives the whole unread rest, that byte included,
// back to the file's offset for whoever reads the file next.
void give_back_held_byte(text_file& file) noexcept;

// A run of characters from `first` on, which getc has just returned: each
// character of a class in `accepted` is offered to `take` (a callable of int
// returning bool) for as long as `take` returns true. The end of input always
// ends the run. Returns the character that ended it: the first not accepted,
// or EOF, or the last one offered when `take` returned false; the state is
// what getc would have left. Most of the input passes through here, ordinary
// characters straight from the stream with one class test each.
template <class Take>
[[nodiscard]] inline int read_run(text_file& file, int first, std::uint8_t accepted, Take take) {
  const std::uint8_t first_classes = first == carriage_return ? char_class::ordinary : classes_of(first);
  if ((first_classes & accepted) == 0 || !take(first)) {
    return first;
  }
  // getc, which returned `first`, has given back whatever the layer held, so
  // the rest of the run comes straight from the stream.
  assert(!holds_passed_byte(state_of(file)));
  std::FILE* const stream = file.stream;
  for (;;) {
    int ch = platform::read_char(stream);
    const std::uint8_t classes = classes_of(ch);
    if ((classes & accepted) != 0) {
      if (!take(ch)) {
        state_of(file) = line_end_state::none;
        return ch;
      }
    } else if ((classes & char_class::needs_full_read) != 0) {
      ch = getc_cr_or_end(file, ch);
      if (ch == EOF) {
        return ch;
      }
      // CR LF is a line end; what is left of a lone CR is ordinary.
      const std::uint8_t read_classes = ch == line_feed ? char_class::line_end : char_class::ordinary;
      if ((read_classes & accepted) == 0 || !take(ch)) {
        return ch;
      }
    } else {
      // An ordinary character read from the stream: no CR's follower waits.
      state_of(file) = line_end_state::none;
      return ch;
    }
  }
}

// A run of characters from `first` on, which getc has just returned, for as
// long as `take` (a callable of int returning bool) takes each one it is
// offered. `take` must take no line end, CR or EOF, so the run stays within a
// line: the characters come straight from the stream, with no test of their
// own, and only the one that ends the run is read as getc would read it.
// Returns that character, with the state getc would have left. A number's
// digits pass through here.
template <class Take>
[[nodiscard]] inline int read_within_line(text_file& file, int first, Take take) {
  if (!take(first)) {
    return first;
  }
  // Only an ordinary character leaves nothing held, and take took one.
  assert(state_of(file) == line_end_state::none);
  std::FILE* const stream = file.stream;
  for (;;) {
    const int ch = platform::read_char(stream);
    if (!take(ch)) {
      return is_cr_or_end(ch) ? getc_cr_or_end(file, ch) : ch;
    }
  }
}

}  // namespace console::line_ends
