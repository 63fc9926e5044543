#pragma once

// The per-file record of the console layer and the three standard files.

#include <cstdint>
#include <cstdio>

#include "console/input_reader.h"

namespace console {

// Only IN_FILE (standard input) and OUT_FILE (standard output and error)
// occur; the record's enumeration keeps all four, each with its number.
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
};

extern text_file standard_input;
extern text_file standard_output;
extern text_file standard_error;

// The files of the operations called without a file argument.
extern text_file* current_input;
extern text_file* current_output;
extern text_file* current_error;

// Prepares `file` on `stream`: counters at 1, bounds 0, is_regular_file from
// fstat on the stream's descriptor.
void open_on_stream(text_file& file, std::FILE* stream, file_mode mode, bool is_system_file) noexcept;

// The checks every operation makes first: STATUS_ERROR when the file is not
// open, MODE_ERROR when its mode does not allow reading (writing).
[[noreturn]] void raise_not_open();
[[noreturn]] void raise_wrong_mode();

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
