#include "console/text_output.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <span>

#include "console/io_errors.h"

namespace console {

namespace {

constexpr std::size_t image_capacity = max_field;

// The most digits a magnitude has: one a bit, in base 2.
constexpr std::size_t max_digits = std::numeric_limits<std::uint32_t>::digits;
using digit_buffer = std::array<char, max_digits>;

// The widest decimal image is default_width long (-2147483648). The widest
// based image is -2#...#: a sign, the base's one digit, two number signs and
// max_digits digits.
constexpr auto max_decimal_image = static_cast<std::size_t>(default_width);
constexpr std::size_t max_based_image = max_digits + 4;
static_assert(image_capacity >= max_based_image && image_capacity >= max_decimal_image);

// The digits of `magnitude` in `base`, most significant first; returns how
// many.
std::size_t unsigned_digits(std::uint32_t magnitude, std::uint32_t base, digit_buffer& digits) noexcept {
  constexpr std::string_view digit_chars = "0123456789ABCDEF";
  std::size_t count = 0;
  do {
    digits[digits.size() - 1 - count] = digit_chars[magnitude % base];
    magnitude /= base;
    ++count;
  } while (magnitude != 0);
  std::copy_n(digits.end() - static_cast<std::ptrdiff_t>(count), count, digits.begin());
  return count;
}

// The magnitude of -2147483648 is 2147483648, which only an unsigned type holds.
constexpr std::uint32_t magnitude_of(std::int32_t item) noexcept {
  const auto bits = static_cast<std::uint32_t>(item);
  return item < 0 ? 0U - bits : bits;
}

// Copies `text` to the right end of a field of `width` characters with blanks
// in front; a longer text is the field by itself.
std::size_t right_justify(std::string_view text, int width, std::span<char> image) noexcept {
  const std::size_t field = std::max(static_cast<std::size_t>(width), text.size());
  const std::size_t blanks = field - text.size();
  std::fill_n(image.begin(), blanks, ' ');
  std::copy(text.begin(), text.end(), image.begin() + static_cast<std::ptrdiff_t>(blanks));
  return field;
}

// With a bounded line length a field never straddles two lines. No file of
// this program has one: line_length stays 0 (unbounded), and this does
// nothing. It stays because line_length is part of every file's record, and
// this is what the record's bound means to integer output; without it a
// bound set on a file would be silently ignored.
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
// `image` must hold max(width, max_decimal_image) characters.
std::size_t set_image_width_integer(std::int32_t item, int width, std::span<char> image) noexcept {
  digit_buffer digits{};
  const std::size_t count = unsigned_digits(magnitude_of(item), 10, digits);
  std::array<char, max_decimal_image> text{};
  std::size_t length = 0;
  if (item < 0) {
    text[length++] = '-';
  }
  std::copy_n(digits.begin(), count, text.begin() + static_cast<std::ptrdiff_t>(length));
  length += count;
  return right_justify({text.data(), length}, width, image);
}

// The image base#digits# (upper-case digits, the minus sign before the base),
// right-justified in `width` characters; returns the field length. `image`
// must hold max(width, max_based_image) characters.
std::size_t set_image_based_integer(std::int32_t item, int base, int width, std::span<char> image) noexcept {
  digit_buffer digits{};
  const std::size_t count = unsigned_digits(magnitude_of(item), static_cast<std::uint32_t>(base), digits);
  std::array<char, max_based_image> text{};
  std::size_t length = 0;
  if (item < 0) {
    text[length++] = '-';
  }
  if (base >= 10) {
    text[length++] = '1';
  }
  text[length++] = static_cast<char>('0' + base % 10);
  text[length++] = '#';
  std::copy_n(digits.begin(), count, text.begin() + static_cast<std::ptrdiff_t>(length));
  length += count;
  text[length++] = '#';
  return right_justify({text.data(), length}, width, image);
}

// Whether the write that just failed was cut short by a signal, which the
// fault handler takes in the place of an ignored fault signal; it clears the
// stream's error indicator so that the write can be taken up again. The kernel
// restarts no such call on a socket with a send timeout.
bool cut_short_by_signal(std::FILE* stream) noexcept {
  if (std::ferror(stream) == 0 || errno != EINTR) {
    return false;
  }
  std::clearerr(stream);
  return true;
}

}  // namespace

void putc(int ch, text_file& file) {
  while (std::fputc(ch, file.stream) == EOF) {
    if (!cut_short_by_signal(file.stream)) {
      throw DEVICE_ERROR(errors::location_tag::here());
    }
  }
}

// A write cut short goes on from the first byte the stream did not take.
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

void put(std::string_view item) { put(*current_output, item); }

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

void put_line(std::string_view item) { put_line(*current_output, item); }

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

void new_line(std::int32_t spacing) { new_line(*current_output, spacing); }

void put(text_file& file, std::int32_t item, int width, int base) {
  if (width < 0 || width > max_field || base < 2 || base > 16) {
    throw errors::CONSTRAINT_ERROR(errors::location_tag::here());
  }
  std::array<char, image_capacity> image;
  const std::size_t length = base == 10 ? set_image_width_integer(item, width, image)
                                        : set_image_based_integer(item, base, width, image);
  check_on_one_line(file, length);
  put(file, {image.data(), length});
}

void put(std::int32_t item, int width, int base) { put(*current_output, item, width, base); }

bool line_unfinished(const text_file& file) noexcept {
  return file.mode != file_mode::IN_FILE && file.col != 1;
}

void terminate_line(text_file& file) {
  if (line_unfinished(file)) {
    new_line(file, 1);
  }
}

}  // namespace console
