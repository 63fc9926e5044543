#pragma once

// The reading side of an input file: every character the console layer reads
// comes from its C stream through here. Each input text_file has one.
//
// A caller looks at the next character with peek and takes it with take; a
// character it does not take stays unread, for the next read of the run.
// take_line_end takes a line end where one is next.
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
// - A read that a signal cuts short is made again; a failed read raises
//   DEVICE_ERROR.
// - At the end of the run, give_back moves a regular file back over the bytes
//   held, so that the C library's exit processing leaves the file's offset at
//   the first byte the program did not use.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdio>

namespace console {

class input_reader {
 public:
  // The next character (0..255) or EOF, left unread.
  [[nodiscard]] int peek(std::FILE* stream) {
    if (count_ == 0) {
      hold_next(stream);
    }
    return held_[0];
  }

  // Takes the character peek showed; never the end of input.
  void take() noexcept {
    assert(count_ != 0 && held_[0] != EOF);
    held_[0] = held_[1];
    --count_;
  }

  // Takes the next line end, LF or CR LF, and says so; anything else stays
  // unread.
  [[nodiscard]] bool take_line_end(std::FILE* stream);

  // At the end of the run: moves a regular file back over the bytes held.
  // Should the stream refuse, the next reader of the file starts after them;
  // the run itself reads nothing more.
  void give_back(std::FILE* stream, bool is_regular_file) noexcept;

 private:
  // Reads the stream's next character (or EOF) into the hold.
  void hold_next(std::FILE* stream);

  std::array<int, 2> held_{};
  std::size_t count_ = 0;
};

}  // namespace console
