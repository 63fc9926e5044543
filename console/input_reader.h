#pragma once

// The reading side of an input file: every character read from its C stream,
// the CR LF rule and the character taken back. Internal to console/; each
// input text_file has one, and the reading operations of the layer go through
// it.
//
// Line ends. Where the C library hands over CR LF unchanged (Linux), a CR
// directly followed by LF is read as one LF, and any other CR is an ordinary
// character, so a file made on either platform gives the same dialogue. The
// question is settled when getc reads the CR: it then reads the character
// after it. getc_in_line, for a caller that stops at a CR as at any line end,
// returns the CR without looking past it, so an answer that a CR ends is
// finished without waiting for the next byte. Where the C library translates
// (the Windows C run time's text mode), no CR is looked past here.
//
// What stays true between reads:
// - The reader holds at most one character taken back, which the C stream
//   has passed; it is read again before anything from the stream.
// - The C stream holds at most one pushed-back character: the one after a
//   lone CR that getc returned, the next in the stream after that CR.
// - The end of input is never held nor pushed back: the stream keeps its
//   end-of-file indicator, and is not asked again.
// - At the end of the run, a regular file is moved back over the bytes of the
//   character held (give_back), so that the C library's exit processing leaves
//   the file's offset at the first character the program did not use.

#include <cstdio>

namespace console {

class input_reader {
 public:
  // The next character (0..255) or EOF, CR LF read as one LF. Raises
  // DEVICE_ERROR for a failed read or a refused push-back.
  [[nodiscard]] int getc(std::FILE* stream) {
    const int ch = getc_in_line(stream);
    if (translates_here && ch == '\r') [[unlikely]] {
      return after_cr(stream);
    }
    return ch;
  }

  // The next character (0..255) or EOF, a CR returned as CR. Raises
  // DEVICE_ERROR for a failed read.
  [[nodiscard]] int getc_in_line(std::FILE* stream) {
    if (held_ != nothing) [[unlikely]] {
      const int ch = held_;
      held_ = nothing;
      return ch;
    }
    crlf_ = false;
    return read(stream);
  }

  // Takes back the character just read; EOF is taken back as nothing.
  void ungetc(int ch) noexcept;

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

  // One byte from the stream. The program is single-threaded, so the read
  // takes no lock.
  [[nodiscard]] static int read(std::FILE* stream) {
#ifdef _WIN32
    const int ch = _fgetc_nolock(stream);
#else
    const int ch = getc_unlocked(stream);
#endif
    if (ch == EOF) [[unlikely]] {
      check_not_failed(stream);
    }
    return ch;
  }

  static void check_not_failed(std::FILE* stream);

  // The rest of getc after a CR: CR LF as LF, or the CR.
  [[nodiscard]] int after_cr(std::FILE* stream);

  int held_ = nothing;
  // Whether the LF last returned, or the one held, stood for CR LF.
  bool crlf_ = false;
};

}  // namespace console
