/* The floor for the session benchmark: the same dialogue as search_driver,
 * with the least work the dialogue allows, so that bench/run can tell what
 * search_driver's own machinery costs on top of it.
 *
 * It reads plain decimal answers only (sign and digits), one getc_unlocked
 * per character, holding the one character of look-ahead in a variable. It
 * makes the same write requests as search_driver, straight to descriptor 1
 * (so standard output is unbuffered): one write per text, per line with its
 * line feed, per integer field, and one single-byte write per line feed of a
 * new_line. It is not a replacement for the program: underscores, based
 * literals, exponents, page ends and CR LF are not handled. */

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "floor_texts.h" /* the dialogue's texts, written by the build from the program's */

enum { no_look_ahead = -2 };

static int look_ahead = no_look_ahead;
static int output_line_open = 0;

/* Only the first read of an operation can find the look-ahead; the reads
 * after it go straight to the stream. */
static int first_char(void) {
  if (look_ahead != no_look_ahead) {
    const int ch = look_ahead;
    look_ahead = no_look_ahead;
    return ch;
  }
  return getc_unlocked(stdin);
}

static void write_out(const char* bytes, size_t length) {
  if (write(1, bytes, length) != (ssize_t)length) {
    exit(1);
  }
}

static void put(const char* text) {
  write_out(text, strlen(text));
  output_line_open = 1;
}

static void put_line(const char* text) {
  char block[put_line_block + 1];
  const size_t length = strlen(text);
  if (length >= sizeof block) {
    exit(2); /* the floor's own texts are all shorter */
  }
  memcpy(block, text, length);
  block[length] = '\n';
  write_out(block, length + 1);
  output_line_open = 0;
}

static void new_line(int spacing) {
  for (int i = 0; i < spacing; ++i) {
    write_out("\n", 1);
  }
  output_line_open = 0;
}

static void put_int(int32_t value, int width) {
  char image[12];
  size_t at = sizeof image;
  uint32_t magnitude = value < 0 ? 0U - (uint32_t)value : (uint32_t)value;
  do {
    image[--at] = (char)('0' + magnitude % 10U);
    magnitude /= 10U;
  } while (magnitude != 0);
  if (value < 0) {
    image[--at] = '-';
  }
  while ((int)(sizeof image - at) < width) {
    image[--at] = ' ';
  }
  write_out(image + at, sizeof image - at);
  output_line_open = 1;
}

static _Noreturn void end_of_input(void) {
  if (output_line_open) {
    write_out("\n", 1);
  }
  fputs("\nraised CONSOLE.END_ERROR\n", stderr);
  exit(1);
}

/* 1 and the value in *result, or 0 for text that is not a plain decimal
 * integer in 32 bits. The character that ends the number stays unread. */
static int get_integer(int32_t* result) {
  FILE* const in = stdin; /* loaded once: for all the compiler knows, each read could change stdin */
  int ch = first_char();
  /* The blanks as a set of bits over the codes up to ' ': one test a
   * character that no mix of blanks can mispredict. */
  const uint64_t blanks = 1ULL << ' ' | 1ULL << '\t' | 1ULL << '\n';
  while ((unsigned)ch <= ' ' && (blanks >> ch & 1U) != 0) {
    ch = getc_unlocked(in);
  }
  if (ch == EOF) {
    end_of_input();
  }
  const int negative = ch == '-';
  if (ch == '-' || ch == '+') {
    ch = getc_unlocked(in);
  }
  if (ch < '0' || ch > '9') {
    look_ahead = ch;
    return 0;
  }
  /* Past ten digits the magnitude only saturates: no 32-bit value has more. */
  uint64_t magnitude = 0;
  do {
    magnitude = magnitude * 10U + (uint64_t)(ch - '0');
    if (magnitude > 0xFFFFFFFFU) {
      magnitude = 0x100000000U;
    }
    ch = getc_unlocked(in);
  } while (ch >= '0' && ch <= '9');
  look_ahead = ch;
  if (magnitude > (negative ? 2147483648U : 2147483647U)) {
    return 0;
  }
  *result = negative ? (int32_t)(0U - (uint32_t)magnitude) : (int32_t)magnitude;
  return 1;
}

/* The rest of the line, at most discard_limit characters of it: a plain
 * getc_unlocked loop to the line feed, and the limit counted down. */
static void discard_line(void) {
  const int first = first_char();
  if (first == EOF) {
    end_of_input();
  }
  if (first == '\n') {
    return;
  }
  FILE* const in = stdin;
  int left = discard_limit - 1;
  while (left-- != 0) {
    const int ch = getc_unlocked(in);
    if (ch == '\n' || ch == EOF) {
      return;
    }
  }
}

static void report_data_error(void) {
  discard_line();
  put(data_error);
  new_line(1);
}

int main(void) {
  int32_t list[10];
  int32_t count = 0;
  int32_t search_value = 0;

  put_line(banner);
  for (;;) {
    put_line(count_question);
    if (!get_integer(&count)) {
      report_data_error();
    } else if (count < 0 || count > 10) {
      put(constraint_start);
      put_int(count, count_width);
      put(constraint_end);
      new_line(1);
    } else {
      break;
    }
  }
  put_line(elements_question);
  for (int32_t index = 0; index < count;) {
    if (get_integer(&list[index])) {
      ++index;
    } else {
      report_data_error();
    }
  }
  for (;;) {
    put(search_question);
    if (get_integer(&search_value)) {
      break;
    }
    report_data_error();
  }
  int32_t location = 0;
  for (int32_t index = 0; index < count; ++index) {
    if (list[index] == search_value) {
      location = index + 1;
      break;
    }
  }
  if (location != 0) {
    put(found);
    put_int(location, location_width);
  } else {
    put(not_found);
  }
  new_line(2);
  put_line(closing);
  return 0;
}
