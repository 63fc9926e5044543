#include "console/text_file.h"

#include <sys/stat.h>

#include "console/io_errors.h"
#include "console/text_output.h"

namespace console {

namespace {

// fstat on the stream's descriptor reports a regular disk file.
bool is_regular(std::FILE* stream) noexcept {
#ifdef _WIN32
  struct _stat status {};
  const int descriptor = _fileno(stream);
  return descriptor >= 0 && _fstat(descriptor, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat status {};
  const int descriptor = fileno(stream);
  return descriptor >= 0 && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
#endif
}

}  // namespace

text_file standard_input;
text_file standard_output;
text_file standard_error;

text_file* current_input = &standard_input;
text_file* current_output = &standard_output;
text_file* current_error = &standard_error;

// The list of open files runs through the records themselves, so that
// opening a file allocates nothing.
struct open_file_list {
  static text_file* head;

  static void push(text_file& file) noexcept {
    file.next_open = head;
    head = &file;
  }

  static void remove(text_file& file) noexcept {
    for (text_file** link = &head; *link != nullptr; link = &(*link)->next_open) {
      if (*link == &file) {
        *link = file.next_open;
        file.next_open = nullptr;
        return;
      }
    }
  }

  static text_file* next(const text_file& file) noexcept { return file.next_open; }
};

text_file* open_file_list::head = nullptr;

text_file* first_open_file() noexcept { return open_file_list::head; }

text_file* next_open_file(const text_file& file) noexcept { return open_file_list::next(file); }

void open_on_stream(text_file& file, std::FILE* stream, file_mode mode, bool is_system_file) noexcept {
  file = text_file{};
  file.stream = stream;
  file.mode = mode;
  file.is_regular_file = is_regular(stream);
  file.is_system_file = is_system_file;
  open_file_list::push(file);
}

void set_up_standard_files() noexcept {
  current_input = &standard_input;
  current_output = &standard_output;
  current_error = &standard_error;

  open_on_stream(standard_input, stdin, file_mode::IN_FILE, true);
  open_on_stream(standard_output, stdout, file_mode::OUT_FILE, true);
  open_on_stream(standard_error, stderr, file_mode::OUT_FILE, true);

  make_unbuffered(standard_output);
  make_unbuffered(standard_error);
}

void close(text_file& file) {
  // Set up first: a file leaves the list whatever close raises, so that a
  // shutdown that closes files until none is listed always ends.
  struct unlink_when_done {
    text_file& file;
    explicit unlink_when_done(text_file& closing) noexcept : file(closing) {}
    unlink_when_done(const unlink_when_done&) = delete;
    unlink_when_done& operator=(const unlink_when_done&) = delete;
    ~unlink_when_done() {
      open_file_list::remove(file);
      file.stream = nullptr;
    }
  } unlink{file};
  check_open(file);
  // An output file's reader holds nothing: nothing to give back.
  file.reader.give_back(file.stream, file.is_regular_file);
  terminate_line(file);
}

void raise_not_open() { throw STATUS_ERROR(errors::location_tag::here()); }

void raise_wrong_mode() { throw MODE_ERROR(errors::location_tag::here()); }

}  // namespace console
