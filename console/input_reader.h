#pragma once

// The reading side of an input file: every read of a character from its C
// stream, the layer's own CR LF translation, the character taken back, and
// the counting of line and page terminators. Internal to console/; the other
// reading operations of the layer are built on the members of input_reader,
// which are the only way to its state.
//
// Line ends. Where the C library hands over CR LF unchanged, a CR directly
// followed by LF is read as one LF; any other CR is an ordinary character.
// Telling the two apart takes the character after the CR, its follower.
// Where the C library translates (the Windows C run time's text mode), the
// state below stays `none` and a character taken back goes to the C stream.
//
// The state, kept in the file's record between reads, says what the reader
// has done beyond what the C stream knows:
//   none: nothing; the C stream holds all that is unread, and nothing pushed
//     back.
//   char_held: the character last returned, read from the stream as one
//     byte, was taken back and waits in the record. (Giving it back to the C
//     stream would cost a call into the C library per number read.)
//   cr_read: the lone CR last returned was read past. Its follower waits in
//     the C push-back, or was the end of input, which the stream keeps (its
//     end-of-file indicator stays set, since nothing was pushed back).
//   cr_held: that CR was taken back. The follower keeps the C push-back slot
//     (or the stream its end of input), so the CR waits in the record.
//   crlf_read: the LF last returned stood for CR LF.
//   crlf_in_stream: that LF was taken back into the C push-back and still
//     stands for CR LF.
// So the C stream never holds more than one pushed-back character, the reader
// never more than one character of its own, and the end of input, once read,
// is never pushed back and so stays the end of input.
//
// At the end of the run a regular file is moved back over a byte the reader
// holds that the C stream has passed (give_back_held_byte), so that the C
// library's exit processing leaves the file's offset at the first character
// the program did not use.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>

#include "console/platform.h"
#include "console/text_file.h"

namespace console {

enum class read_state : std::uint8_t { none, char_held, cr_read, cr_held, crlf_read, crlf_in_stream };
static_assert(read_state{} == read_state::none, "a new record's reader holds nothing");

namespace input_classes {

// The classes of what a read can return, as bits, so that a run's test of a
// character is one table look-up and one bit test instead of a chain of
// comparisons (whose outcome the processor cannot predict on a mix of blanks
// and tabs, say). A lone CR counts as ordinary.
inline constexpr std::uint8_t ordinary = 1U << 0U;  // any character but a line end
inline constexpr std::uint8_t blank = 1U << 1U;     // space, horizontal tab
// Not to be handed on as read from the stream: a CR that may be the first
// half of a line end, and the end of input (which may be a failed read).
inline constexpr std::uint8_t needs_full_read = 1U << 2U;
inline constexpr std::uint8_t line_end = 1U << 3U;  // LF, or CR LF read as one LF

inline constexpr bool translates_here = !platform::c_library_translates_line_ends;

[[nodiscard]] consteval std::array<std::uint8_t, 257> make_table() {
  std::array<std::uint8_t, 257> table{};
  for (int ch = 0; ch <= 255; ++ch) {
    std::uint8_t classes = ordinary;
    if (ch == ' ' || ch == '\t') {
      classes = ordinary | blank;
    } else if (ch == '\n') {
      classes = line_end;
    } else if (ch == '\r' && translates_here) {
      classes = needs_full_read;
    }
    table[static_cast<std::size_t>(ch) + 1] = classes;
  }
  table[0] = needs_full_read;  // EOF
  return table;
}

inline constexpr std::array<std::uint8_t, 257> table = make_table();

// The classes of a character as read from the stream (0..255, or EOF).
[[nodiscard]] constexpr std::uint8_t of(int ch) noexcept {
  // Through unsigned, so that the index needs no sign extension.
  return table[static_cast<unsigned>(ch) + 1U];
}

// A run of ordinary characters takes whatever lies above CR without a look-up.
static_assert([] {
  for (int ch = '\r' + 1; ch <= 255; ++ch) {
    if ((of(ch) & ordinary) == 0) {
      return false;
    }
  }
  return true;
}());

}  // namespace input_classes

class input_reader {
 public:
  // A view of `file`'s reading side for one operation; the state stays in
  // the file's record.
  explicit input_reader(text_file& file) noexcept : file_(file) {}

  // The next character (0..255) or EOF. Checks nothing about the file and
  // touches no counter. Raises DEVICE_ERROR for a failed read.
  [[nodiscard]] int getc() {
    if (translates_here && state() != read_state::none) {
      // A character taken back is read again before each number: here, not
      // through a call.
      if (state() == read_state::char_held) {
        state() = read_state::none;
        return file_.held_;
      }
      return getc_after_look_ahead();
    }
    const int ch = platform::read_char(file_.stream);
    return is_cr_or_end(ch) ? getc_cr_or_end(ch) : ch;
  }

  // Takes back the character just read; EOF is taken back as nothing.
  // Raises DEVICE_ERROR when the C stream refuses it.
  void ungetc(int ch) {
    if (ch == EOF) {
      return;
    }
    if (!translates_here) {
      unread_to_stream(ch);
    } else if (state() == read_state::none) {
      file_.held_ = static_cast<unsigned char>(ch);
      state() = read_state::char_held;
    } else {
      ungetc_after_look_ahead(ch);
    }
  }

  // The next character (0..255) that is not a line (or page) terminator,
  // passing over and counting the terminators before it; `col` grows by 1 for
  // the character returned. Raises END_ERROR at end of input (the terminators
  // passed over stay consumed and counted) and DEVICE_ERROR.
  [[nodiscard]] int get();

  // Reads the rest of the current line into `item`, as get_line in
  // console/text_input.h says; `item` is not empty.
  [[nodiscard]] std::size_t read_line(std::span<char> item);

  // Passes over what read_line would read into `limit` characters, storing
  // nothing; `limit` is not 0.
  [[nodiscard]] std::size_t skip_line(std::size_t limit);

  class literal_input;

  // One literal: passes over the blanks, tabs and terminators before it,
  // counting them, then calls `parse` (a callable taking literal_input&) with
  // the literal's first character in hand. What `parse` takes is consumed and
  // counted in `col`; the character in hand when it returns is the first
  // that the literal does not take, and stays unread. Returns what `parse`
  // returns. Raises END_ERROR at end of input before the literal (what was
  // passed over stays consumed and counted) and DEVICE_ERROR.
  template <class Parse>
  auto read_literal(Parse parse);

  // Whether the reader holds nothing of its own: all that is unread is in
  // the C stream. So it is after set-up.
  [[nodiscard]] bool holds_nothing() const noexcept { return file_.read_state_ == read_state::none; }

  // At the end of the run: where the reader holds a byte that the C stream
  // has passed, a regular file is moved back over it.
  void give_back_held_byte() noexcept;

 private:
  static constexpr int line_feed = '\n';
  static constexpr int carriage_return = '\r';
  static constexpr int form_feed = '\f';
  static constexpr bool translates_here = input_classes::translates_here;

  [[nodiscard]] read_state& state() noexcept { return file_.read_state_; }

  // Whether the reader holds a byte that the C stream has passed: a
  // character or a CR taken back, or the CR of a CR LF whose LF was taken
  // back.
  [[nodiscard]] bool holds_passed_byte() const noexcept {
    const read_state held = file_.read_state_;
    return held == read_state::char_held || held == read_state::cr_held || held == read_state::crlf_in_stream;
  }

  // Whether `ch`, as read from the stream in the state none, must go through
  // getc_cr_or_end before it is handed on: a CR that may be half of a line
  // end, or the end of input, which may be a failed read. (Sending any other
  // character there too would only cost time: it comes back unchanged.)
  [[nodiscard]] static constexpr bool is_cr_or_end(int ch) noexcept {
    return ch == EOF || (translates_here && ch == carriage_return);
  }

  // The reads that are not an ordinary character from the stream: any read
  // in a state other than none, and a CR or the end of input just read from
  // the stream.
  [[nodiscard]] int getc_after_look_ahead();
  [[nodiscard]] int getc_cr_or_end(int ch);
  void ungetc_after_look_ahead(int ch);
  void unread_to_stream(int ch);

  [[noreturn]] static void raise_end_of_input();

  // A line end: the next character is the first of a new line. `line` and
  // `col` are the file's, or copies of them that a loop keeps in registers.
  static void count_line_end(std::uint32_t& line, std::uint32_t& col) noexcept {
    ++line;
    col = 1;
  }

  // FF ends a page only on a regular file; elsewhere it is an ordinary
  // character.
  [[nodiscard]] bool is_page_end(int ch) const noexcept { return ch == form_feed && file_.is_regular_file; }

  // A page end: the next line is the first of a new page; `col` stays.
  void count_page_end() noexcept {
    ++file_.page;
    file_.line = 1;
  }

  // The rest of the current line, at most `limit` characters of it, each
  // handed to `keep` (a callable of int), then its line end, as get_line says.
  // Returns how many characters were handed on.
  template <class Keep>
  [[nodiscard]] std::size_t pass_line(std::size_t limit, Keep keep);

  // Passes over blanks, tabs and terminators as read_literal does, and
  // returns the first other character, read but not counted.
  [[nodiscard]] int skip_blanks();

  // A run of characters from `first`, which getc has just returned: each
  // character of a class in `Accepted` is offered to `take` (a callable of
  // int returning bool) for as long as `take` returns true. The end of input
  // always ends the run. Returns the character that ended it: the first not
  // accepted, or EOF, or the last one offered when `take` returned false; the
  // state is what getc would have left. Most of the input passes through
  // here, straight from the stream: a run of ordinary characters with one
  // comparison a character, other runs with one class test.
  template <std::uint8_t Accepted, class Take>
  [[nodiscard]] int read_run(int first, Take take);

  // The run of characters of the set `Offered` from `first`, which getc has
  // just returned, each handed to `each` (a callable of int). A set that holds
  // a line end, a CR or the end of input does not compile: so the run stays
  // within a line, and what ends it is read as getc reads it. Returns that
  // character, with the state getc would have left. A number's digits pass
  // through here.
  template <class Offered, class Each>
  [[nodiscard]] int read_within_line(int first, Each each);

  text_file& file_;
};

// The literal being read: the character in hand, and how many characters the
// literal has taken.
class input_reader::literal_input {
 public:
  literal_input(const literal_input&) = delete;
  literal_input& operator=(const literal_input&) = delete;
  literal_input(literal_input&&) = delete;
  literal_input& operator=(literal_input&&) = delete;
  ~literal_input() = default;

  // The character in hand (0..255, or EOF): read, not yet taken.
  [[nodiscard]] int next() const noexcept { return next_; }

  // Characters taken so far.
  [[nodiscard]] std::uint64_t taken() const noexcept { return taken_; }

  // Takes the character in hand and reads the next.
  void take() {
    ++taken_;
    next_ = reader_.getc();
  }

  // From the character in hand on, takes the run of characters of the set
  // `Offered`, handing each to `each` (a callable of int). `Offered::contains(ch)`
  // says whether `ch` (a character or EOF) is in the set, and may be true for
  // no line end, CR or end of input. The first character not taken is then
  // in hand.
  template <class Offered, class Each>
  void take_within_line(Each each) {
    std::uint64_t taken = taken_;
    try {
      next_ = reader_.read_within_line<Offered>(next_, [&taken, &each](int ch) {
        each(ch);
        ++taken;
      });
    } catch (...) {
      taken_ = taken;
      throw;
    }
    taken_ = taken;
  }

 private:
  friend class input_reader;
  literal_input(input_reader& reader, int first) noexcept : reader_(reader), next_(first) {}

  input_reader& reader_;
  int next_;
  // 64 bits, so that no input makes it wrap.
  std::uint64_t taken_ = 0;
};

template <class Parse>
inline auto input_reader::read_literal(Parse parse) {
  literal_input literal(*this, skip_blanks());
  try {
    auto result = parse(literal);
    file_.col += static_cast<std::uint32_t>(literal.taken_);
    ungetc(literal.next_);
    return result;
  } catch (...) {
    // A failed read ends the literal: what it took stays counted.
    file_.col += static_cast<std::uint32_t>(literal.taken_);
    throw;
  }
}

inline int input_reader::skip_blanks() {
  for (;;) {
    // Two variables, not a pair: the compiler keeps a pair of 32-bit counters
    // in one 64-bit register and pays shifts for every blank. A failed read
    // ends the run with what it passed over uncounted: the counters stay in
    // registers, which a handler to count them would cost.
    std::uint32_t line = file_.line;
    std::uint32_t col = file_.col;
    const int ch = read_run<input_classes::blank | input_classes::line_end>(getc(), [&line, &col](int next) {
      if (next == line_feed) {
        count_line_end(line, col);
      } else {
        ++col;
      }
      return true;
    });
    file_.line = line;
    file_.col = col;
    if (ch == EOF) {
      raise_end_of_input();
    }
    if (!is_page_end(ch)) {
      return ch;
    }
    count_page_end();
  }
}

template <std::uint8_t Accepted, class Take>
inline int input_reader::read_run(int first, Take take) {
  // getc reads a CR whole: what it returns as CR is an ordinary character,
  // and only a line end or the end of input is not.
  bool offered = first != line_feed && first != EOF;
  if constexpr (Accepted != input_classes::ordinary) {
    const std::uint8_t first_classes =
        first == carriage_return ? input_classes::ordinary : input_classes::of(first);
    offered = (first_classes & Accepted) != 0;
  }
  if (!offered || !take(first)) {
    return first;
  }
  // getc, which returned `first`, has given back whatever the reader held, so
  // the rest of the run comes straight from the stream.
  assert(!holds_passed_byte());
  std::FILE* const stream = file_.stream;
  for (;;) {
    int ch = platform::read_char(stream);
    // Every character above CR is ordinary: a run of them, most of a line,
    // costs one comparison a character rather than a look-up and a test.
    if constexpr (Accepted == input_classes::ordinary) {
      while (ch > carriage_return) {
        if (!take(ch)) [[unlikely]] {
          state() = read_state::none;
          return ch;
        }
        ch = platform::read_char(stream);
      }
    }
    const std::uint8_t classes = input_classes::of(ch);
    if ((classes & Accepted) != 0) {
      if (!take(ch)) {
        state() = read_state::none;
        return ch;
      }
    } else if ((classes & input_classes::needs_full_read) != 0) {
      ch = getc_cr_or_end(ch);
      if (ch == EOF) {
        return ch;
      }
      // CR LF is a line end; what is left of a lone CR is ordinary.
      const std::uint8_t read_classes = ch == line_feed ? input_classes::line_end : input_classes::ordinary;
      if ((read_classes & Accepted) == 0 || !take(ch)) {
        return ch;
      }
    } else {
      // An ordinary character read from the stream: no CR's follower waits.
      state() = read_state::none;
      return ch;
    }
  }
}

template <class Offered, class Each>
inline int input_reader::read_within_line(int first, Each each) {
  static_assert(
      !Offered::contains(line_feed) && !Offered::contains(carriage_return) && !Offered::contains(EOF),
      "a run within a line is offered no line end, CR or end of input");
  if (!Offered::contains(first)) {
    return first;
  }
  each(first);
  // An ordinary character, which leaves nothing held, was taken.
  assert(holds_nothing());
  std::FILE* const stream = file_.stream;
  for (;;) {
    const int ch = platform::read_char(stream);
    if (!Offered::contains(ch)) {
      return is_cr_or_end(ch) ? getc_cr_or_end(ch) : ch;
    }
    each(ch);
  }
}

}  // namespace console
