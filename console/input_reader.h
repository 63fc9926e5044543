#pragma once

// The reading side of an input file: every character the console layer reads
// comes from its C stream through here. Each input text_file has one.
//
// A caller looks at the next character with peek and takes it with take; a
// character it does not take stays unread. take_while takes a run of the
// characters a caller wants, take_line_end a line end.
//
// Line ends. Where the C library hands over CR LF unchanged (Linux), a CR
// directly followed by LF is one line end and any other CR is an ordinary
// character, so a file made on either platform gives the same dialogue. Only
// take_line_end looks past a CR, to tell the two apart: peek shows a CR as it
// is, so a CR that ends an answer is left unread without waiting for the byte
// after it. Where the C library translates (the Windows C run time's text
// mode), the CR LF pair arrives as LF and no CR is looked past.
//
// What stays true between reads:
// - The reader holds at most two characters the stream has passed and nobody
//   has taken: the one peek showed and, after a CR that take_line_end looked
//   past, the one after it. They are read before anything from the stream,
//   whose own push-back is never used.
// - The end of input, once read, is held: the stream is not asked again.
// - A failed read is held too, and raised as DEVICE_ERROR by every peek that
//   meets it; take_while stops before it, so that its caller can write back
//   what it counted before it peeks. A read that a signal cuts short is made
//   again.
// - At the end of the run, give_back moves a regular file back over the bytes
//   held, so that the C library's exit processing leaves the file's offset at
//   the first byte the program did not use.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace console {

class input_reader {
 public:
  // The next character (0..255) or EOF, left unread. Raises DEVICE_ERROR
  // for a failed read.
  [[nodiscard]] int peek(std::FILE* stream) {
    if (count_ == 0) {
      held_[0] = read(stream);
      count_ = 1;
    }
    if (held_[0] == failed) {
      raise_failed();
    }
    return held_[0];
  }

  // Takes the character peek showed; never the end of input.
  void take() noexcept {
    assert(count_ != 0 && held_[0] >= 0);
    held_[0] = held_[1];
    --count_;
  }

  // What a caller of take_while does with a character it is offered.
  enum class offer : std::uint8_t { refused, taken, taken_last };

  // Offers the next characters one by one to `accept`, a callable of a
  // character (0..255) that returns an offer: each it takes is taken, the
  // first it refuses stays unread, and nothing is read after the one it
  // takes as its last. Stops at the end of input and at a failed read.
  template <class Accept>
  void take_while(std::FILE* stream, Accept accept) {
    while (count_ != 0) {
      const offer answer = held_[0] < 0 ? offer::refused : accept(held_[0]);
      if (answer == offer::refused) {
        return;
      }
      take();
      if (answer == offer::taken_last) {
        return;
      }
    }
    // With nothing held, the character in hand needs no place in the hold
    // until it is refused: a long run of characters is then read by a plain
    // C loop, and bench/run's long line and blanks stay near the floor.
    for (;;) {
      const int ch = read(stream);
      const offer answer = ch < 0 ? offer::refused : accept(ch);
      if (answer == offer::refused) {
        held_[0] = ch;
        count_ = 1;
        return;
      }
      if (answer == offer::taken_last) {
        return;
      }
    }
  }

  // Takes the next line end, LF or CR LF, and says so; anything else stays
  // unread. Raises DEVICE_ERROR for a failed read.
  [[nodiscard]] bool take_line_end(std::FILE* stream) {
    const int ch = peek(stream);
    if (ch == '\n') {
      take();
      return true;
    }
    return ch == '\r' && take_cr_lf(stream);
  }

  // At the end of the run: moves a regular file back over the bytes held.
  // Should the stream refuse, the next reader of the file starts after them;
  // the run itself reads nothing more.
  void give_back(std::FILE* stream, bool is_regular_file) noexcept;

 private:
  static constexpr int failed = -2;  // neither a character nor EOF

#ifdef _WIN32
  static constexpr bool hands_over_cr_lf = false;
#else
  static constexpr bool hands_over_cr_lf = true;
#endif

  // The stream's next character, EOF, or failed.
  static int read(std::FILE* stream) noexcept {
#ifdef _WIN32
    const int ch = _fgetc_nolock(stream);
#else
    const int ch = getc_unlocked(stream);  // one thread: no lock needed
#endif
    return ch == EOF ? read_after_end(stream) : ch;
  }

  // After the stream returned EOF: EOF at the end of input, the next
  // character when a signal cut the read short, otherwise failed.
  static int read_after_end(std::FILE* stream) noexcept;

  [[noreturn]] static void raise_failed();

  // With a CR held first: takes it and an LF after it, where the C library
  // hands CR LF over unchanged, and says so.
  bool take_cr_lf(std::FILE* stream);

  std::array<int, 2> held_{};
  std::size_t count_ = 0;
};

}  // namespace console
