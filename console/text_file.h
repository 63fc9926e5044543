#pragma once

// The per-file record of the console layer, the three standard files, and the
// list of open files that shutdown walks.

#include <cstdint>
#include <cstdio>

#include "console/input_reader.h"

namespace console {

// The program opens no file for update or for appending: only IN_FILE
// (standard input) and OUT_FILE (standard output and error) occur. The other
// two stay because the enumeration belongs to the record, each value with its
// fixed number (0..3), and check_readable and check_writable say what each
// allows.
enum class file_mode : std::uint8_t { IN_FILE, INOUT_FILE, OUT_FILE, APPEND_FILE };

struct text_file {
  std::FILE* stream = nullptr;  // null while the file is not open
  file_mode mode = file_mode::IN_FILE;
  bool is_regular_file = false;
  bool is_system_file = false;
  std::uint32_t page = 1;
  std::uint32_t line = 1;
  std::uint32_t col = 1;
  std::uint32_t line_length = 0;  // 0: unbounded
  std::uint32_t page_length = 0;  // 0: unbounded
  input_reader reader;            // an input file's reading side

 private:
  // The list of open files is text_file.cpp's own; others walk it with
  // first_open_file and next_open_file.
  friend struct open_file_list;
  text_file* next_open = nullptr;
};

extern text_file standard_input;
extern text_file standard_output;
extern text_file standard_error;

// The files of the operations called without a file argument.
extern text_file* current_input;
extern text_file* current_output;
extern text_file* current_error;

// Head of the list of open files, the most recently set up first, and the
// entry after `file` (null after the last).
[[nodiscard]] text_file* first_open_file() noexcept;
[[nodiscard]] text_file* next_open_file(const text_file& file) noexcept;

// Sets up the three standard records on the C library's standard streams and
// enters them into the list of open files (input, output, error, each at the
// head), then makes standard output and standard error unbuffered.
void set_up_standard_files() noexcept;

// Prepares `file` on `stream` (counters at 1, bounds 0, is_regular_file from
// fstat) and enters it at the head of the list of open files.
void open_on_stream(text_file& file, std::FILE* stream, file_mode mode, bool is_system_file) noexcept;

// Ends an unfinished output line (terminate_line), then removes the file from
// the list of open files and marks it closed. A standard stream itself stays
// open: the C library's exit processing owns it, and gives a regular file's
// unread rest back to its offset; on input, the reader first gives back the
// character it holds. Raises STATUS_ERROR when the
// file is not open and DEVICE_ERROR when the line terminator is refused; the
// file leaves the list of open files all the same.
void close(text_file& file);

// What the checks below raise: STATUS_ERROR, and MODE_ERROR.
[[noreturn]] void raise_not_open();
[[noreturn]] void raise_wrong_mode();

// Raise STATUS_ERROR when the file is not open, MODE_ERROR when its mode does
// not allow reading (respectively writing). Inline, since every read of a
// number begins with check_readable.
inline void check_open(const text_file& file) {
  if (file.stream == nullptr) {
    raise_not_open();
  }
}

inline void check_readable(const text_file& file) {
  check_open(file);
  if (file.mode != file_mode::IN_FILE && file.mode != file_mode::INOUT_FILE) {
    raise_wrong_mode();
  }
}

inline void check_writable(const text_file& file) {
  check_open(file);
  if (file.mode == file_mode::IN_FILE) {
    raise_wrong_mode();
  }
}

}  // namespace console
