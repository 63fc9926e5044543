#include "console/text_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <span>
#include <string_view>

#include "console/io_errors.h"

namespace console {

namespace {

// The widest image, -2#...#: a sign, the base, two number signs and a digit
// for each of the 32 bits of a magnitude.
constexpr std::size_t max_image = 36;
static_assert(max_field >= max_image);
using image = std::array<char, max_image>;

// The digits of the magnitude of `item` in `base` after `out`, upper case;
// returns their end. The magnitude of -2147483648 is 2147483648, which only
// an unsigned type holds.
char* digits_of(std::int32_t item, int base, char* out, char* end) noexcept {
  const auto bits = static_cast<std::uint32_t>(item);
  char* const last = std::to_chars(out, end, item < 0 ? 0U - bits : bits, base).ptr;
  std::transform(out, last, out, [](char ch) { return ch >= 'a' ? static_cast<char>(ch - 'a' + 'A') : ch; });
  return last;
}

// `text` right-justified in a field of `width` characters, blanks in front;
// a longer text is the field by itself. Returns the field length.
std::size_t right_justify(std::string_view text, int width, std::span<char> field) noexcept {
  const std::size_t length = std::max(static_cast<std::size_t>(width), text.size());
  const std::size_t blanks = length - text.size();
  std::fill_n(field.begin(), blanks, ' ');
  std::copy(text.begin(), text.end(), field.begin() + static_cast<std::ptrdiff_t>(blanks));
  return length;
}

// With a bounded line length a field never straddles two lines. No file of
// this program has one (line_length stays 0), but a bound in the record must
// not be silently ignored.
void check_on_one_line(text_file& file, std::size_t length) {
  if (file.line_length == 0) {
    return;
  }
  if (length > file.line_length) {
    throw LAYOUT_ERROR(errors::location_tag::here());
  }
  if (file.col + length > file.line_length + 1) {
    new_line(file, 1);
  }
}

// The decimal image of `item` right-justified in `width` characters, the minus
// sign directly before the first digit; returns the field length.
std::size_t set_image_width_integer(std::int32_t item, int width, std::span<char> field) noexcept {
  image text;
  char* out = text.data();
  if (item < 0) {
    *out++ = '-';
  }
  out = digits_of(item, 10, out, text.end());
  return right_justify({text.data(), static_cast<std::size_t>(out - text.data())}, width, field);
}

// The image base#digits# (upper-case digits, the minus sign before the base),
// right-justified in `width` characters; returns the field length.
std::size_t set_image_based_integer(std::int32_t item, int base, int width, std::span<char> field) noexcept {
  image text;
  char* out = text.data();
  if (item < 0) {
    *out++ = '-';
  }
  out = digits_of(base, 10, out, text.end());
  *out++ = '#';
  out = digits_of(item, base, out, text.end());
  *out++ = '#';
  return right_justify({text.data(), static_cast<std::size_t>(out - text.data())}, width, field);
}

// Whether the write that just failed was cut short by a signal (the fault
// handler takes an ignored fault signal, and the kernel restarts no write on
// a socket with a send timeout); if so, clears the stream's error indicator.
bool cut_short_by_signal(std::FILE* stream) noexcept {
  if (std::ferror(stream) == 0 || errno != EINTR) {
    return false;
  }
  std::clearerr(stream);
  return true;
}

// One character to the stream. Raises DEVICE_ERROR when refused.
void putc(int ch, text_file& file) {
  while (std::fputc(ch, file.stream) == EOF) {
    if (!cut_short_by_signal(file.stream)) {
      throw DEVICE_ERROR(errors::location_tag::here());
    }
  }
}

// The block in one request; one cut short goes on from the first byte the
// stream did not take. Raises DEVICE_ERROR when the stream refuses the rest.
void write_buf(text_file& file, const char* bytes, std::size_t length) {
  while (length != 0) {
    const std::size_t written = std::fwrite(bytes, 1, length, file.stream);
    if (written == length) {
      return;
    }
    if (!cut_short_by_signal(file.stream)) {
      throw DEVICE_ERROR(errors::location_tag::here());
    }
    bytes += written;
    length -= written;
  }
}

}  // namespace

// setvbuf refuses only an unknown mode or a stream already in use; set-up
// calls this first thing on each standard stream, so its result says nothing.
void make_unbuffered(text_file& file) noexcept {
  static_cast<void>(std::setvbuf(file.stream, nullptr, _IONBF, 0));
}

void put(text_file& file, std::string_view item) {
  check_writable(file);
  if (item.empty()) {
    return;
  }
  write_buf(file, item.data(), item.size());
  file.col += static_cast<std::uint32_t>(item.size());
}

void put_line(text_file& file, std::string_view item) {
  check_writable(file);
  if (item.size() > put_line_block) {
    write_buf(file, item.data(), item.size() - put_line_block);
    item.remove_prefix(item.size() - put_line_block);
  }
  std::array<char, put_line_block + 1> block;
  std::copy(item.begin(), item.end(), block.begin());
  block[item.size()] = '\n';
  ++file.line;
  write_buf(file, block.data(), item.size() + 1);
  file.col = 1;
}

void new_line(text_file& file, std::int32_t spacing) {
  if (spacing < 1) {
    throw errors::CONSTRAINT_ERROR(errors::location_tag::here());
  }
  check_writable(file);
  for (std::int32_t written = 0; written < spacing; ++written) {
    putc('\n', file);
    ++file.line;
  }
  file.col = 1;
}

void put(text_file& file, std::int32_t item, int width, int base) {
  if (width < 0 || width > max_field || base < 2 || base > 16) {
    throw errors::CONSTRAINT_ERROR(errors::location_tag::here());
  }
  std::array<char, max_field> image;
  const std::size_t length = base == 10 ? set_image_width_integer(item, width, image)
                                        : set_image_based_integer(item, base, width, image);
  check_on_one_line(file, length);
  put(file, {image.data(), length});
}

bool line_unfinished(const text_file& file) noexcept {
  return file.mode != file_mode::IN_FILE && file.col != 1;
}

void terminate_line(text_file& file) {
  if (line_unfinished(file)) {
    new_line(file, 1);
  }
}

}  // namespace console
