#pragma once

// The reading side of an input file: every character read from its C stream,
// the CR LF rule and the character taken back. Internal to console/; each
// input text_file has one, and the reading operations of the layer go through
// it.
//
// Line ends. Where the C library hands over CR LF unchanged (Linux), a CR
// directly followed by LF is read as one LF, and any other CR is an ordinary
// character, so a file made on either platform gives the same dialogue. The
// question is settled when a read returns the CR itself: settle_cr then
// reads the character after it (getc does so on its own). A loop that stops
// at a CR as at any line end leaves it unread without that look past it, so
// an answer that a CR ends is finished without waiting for the next byte.
// Where the C library translates (the Windows C run time's text mode), no CR
// is looked past here.
//
// What stays true between reads:
// - The reader holds at most one character taken back, which the C stream
//   has passed; it is read again before anything from the stream.
// - The C stream holds at most one pushed-back character: the one after a
//   lone CR that settle_cr answered, the next in the stream after that CR.
// - The end of input is never held nor pushed back: the stream keeps its
//   end-of-file indicator, and is not asked again.
// - At the end of the run, a regular file is moved back over the bytes of the
//   character held (give_back), so that the C library's exit processing leaves
//   the file's offset at the first character the program did not use.

#include <cstdio>

namespace console {

class input_reader {
 public:
  // The next character (0..255) or EOF, CR LF read as one LF: the character
  // taken back, if any, or the stream's next. Raises DEVICE_ERROR for a
  // failed read or a refused push-back.
  [[nodiscard]] int getc(std::FILE* stream) {
    if (held_ == nothing) {
      crlf_ = false;  // an LF held keeps what it stood for
    }
    const int ch = getc_in_line(stream);
    return ch == '\r' ? settle_cr(stream) : ch;
  }

  // The same, but a CR from the stream comes back as CR without a look past
  // it; settle_cr then answers the CR LF question. Raises DEVICE_ERROR for a
  // failed read.
  [[nodiscard]] int getc_in_line(std::FILE* stream) {
    if (held_ != nothing) [[unlikely]] {
      const int ch = held_;
      held_ = nothing;
      return ch;
    }
    return read_on(stream);
  }

  // The stream's next character, a CR as CR, when nothing was taken back
  // since the last read: the loops over the blanks, a line or a number read
  // on so, without getc_in_line's test for a character taken back (50 MB of
  // mixed blanks, then a session: 32 against 50 ms).
  [[nodiscard]] static int read_on(std::FILE* stream) {
#ifdef _WIN32
    const int ch = _fgetc_nolock(stream);
#else
    const int ch = getc_unlocked(stream);  // single-threaded: no lock
#endif
    if (ch == EOF) [[unlikely]] {
      return check_not_failed(stream);
    }
    return ch;
  }

  // After a read that returned a CR: LF when an LF follows, which is read
  // with it; otherwise the CR, with the character after it pushed back into
  // the stream. Where the C library translates, the CR.
  [[nodiscard]] int settle_cr(std::FILE* stream);

  // Takes back the character getc just returned; EOF is taken back as
  // nothing.
  void ungetc(int ch) noexcept;

  // Takes back the character getc_in_line or read_on just returned, a CR
  // settle_cr answered included.
  void unread(int ch) noexcept {
    crlf_ = false;
    ungetc(ch);
  }

  // At the end of the run: moves a regular file back over the bytes of the
  // character held. Should the stream refuse, the next reader of the file
  // starts after them; the run itself reads nothing more.
  void give_back(std::FILE* stream, bool is_regular_file) noexcept;

  // Whether the reader holds a character; none after set-up.
  [[nodiscard]] bool holds_a_character() const noexcept { return held_ != nothing; }

 private:
  static constexpr int nothing = -2;  // neither a character nor EOF
#ifdef _WIN32
  static constexpr bool translates_here = false;
#else
  static constexpr bool translates_here = true;
#endif

  // After a read that returned EOF: EOF at the end of input, the next
  // character if a signal cut the read short; raises DEVICE_ERROR for a
  // failed read.
  static int check_not_failed(std::FILE* stream);

  int held_ = nothing;
  // Whether the LF that getc last returned, or the one held, stood for CR LF.
  bool crlf_ = false;
};

}  // namespace console
