#pragma once

// The error kinds that travel through the program, all on the base `error`
// that the uncaught-error report reads. An error carries its message in a
// fixed buffer: raising one never allocates, so the report cannot fail for
// want of memory.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <limits>
#include <string_view>

namespace errors {

inline constexpr std::size_t max_message_length = 200;

// The place an error was raised: the source file's base name and line. The
// defaults of `here` name the caller's own statement; they are the
// compiler's builtins, since clang 14 with libstdc++ has no source_location.
struct location_tag {
  std::string_view file;
  int line = 0;

  static constexpr location_tag here(const char* file = __builtin_FILE(),
                                     int line = __builtin_LINE()) noexcept {
    return {base_name(file), line};
  }

  // Build directories differ from machine to machine; only the file's own
  // name says anything to the reader of a report.
  static constexpr std::string_view base_name(std::string_view path) noexcept {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
  }
};

class error {
 public:
  error() noexcept = default;

  // A message longer than max_message_length keeps its first characters.
  explicit error(std::string_view message) noexcept { append(message); }

  // The message "file:line", followed by a blank and `detail` when given.
  explicit error(location_tag where, std::string_view detail = {}) noexcept {
    append(where.file);
    append(":");
    // Room for the widest line number, -2147483648: a sign and ten digits.
    std::array<char, std::numeric_limits<int>::digits10 + 2> digits{};
    const auto [end, status] = std::to_chars(digits.begin(), digits.end(), where.line);
    if (status == std::errc{}) {
      append({digits.data(), static_cast<std::size_t>(end - digits.data())});
    }
    if (!detail.empty()) {
      append(" ");
      append(detail);
    }
  }

  error(const error&) noexcept = default;
  error& operator=(const error&) noexcept = default;
  virtual ~error() = default;

  [[nodiscard]] virtual std::string_view full_name() const noexcept = 0;
  [[nodiscard]] std::string_view message() const noexcept { return {text_.data(), length_}; }

 private:
  void append(std::string_view part) noexcept {
    const std::size_t room = text_.size() - length_;
    const std::size_t taken = std::min(room, part.size());
    std::copy_n(part.data(), taken, text_.data() + length_);
    length_ += taken;
  }

  std::array<char, max_message_length> text_{};
  std::size_t length_ = 0;
};

// An error kind: a type of its own, so that a handler can catch it alone,
// with the full name the report shows.
template <const char* FullName>
class kind final : public error {
 public:
  using error::error;
  [[nodiscard]] std::string_view full_name() const noexcept override { return FullName; }
};

// The kinds every part of the program may raise. The console layer declares
// its own input/output kinds beside its operations.
inline constexpr char constraint_error_name[] = "CONSTRAINT_ERROR";
inline constexpr char storage_error_name[] = "STORAGE_ERROR";
inline constexpr char program_error_name[] = "PROGRAM_ERROR";
using CONSTRAINT_ERROR = kind<constraint_error_name>;
using STORAGE_ERROR = kind<storage_error_name>;
using PROGRAM_ERROR = kind<program_error_name>;

}  // namespace errors
