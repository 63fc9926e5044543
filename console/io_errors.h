#pragma once

// The input/output error kinds, declared by the console layer. Their full
// names carry the layer's name as a prefix.

#include <string_view>

#include "errors/error_kinds.h"

namespace console {

// A read was attempted at the end of the input.
class END_ERROR final : public errors::error {
 public:
  using error::error;
  [[nodiscard]] std::string_view full_name() const noexcept override { return "CONSOLE.END_ERROR"; }
};

// The stream failed to read, to take back a character, or to write.
class DEVICE_ERROR final : public errors::error {
 public:
  using error::error;
  [[nodiscard]] std::string_view full_name() const noexcept override { return "CONSOLE.DEVICE_ERROR"; }
};

// The input text is not an integer, or its value does not fit.
class DATA_ERROR final : public errors::error {
 public:
  using error::error;
  [[nodiscard]] std::string_view full_name() const noexcept override { return "CONSOLE.DATA_ERROR"; }
};

// The file is not open.
class STATUS_ERROR final : public errors::error {
 public:
  using error::error;
  [[nodiscard]] std::string_view full_name() const noexcept override { return "CONSOLE.STATUS_ERROR"; }
};

// The file's mode does not allow the operation.
class MODE_ERROR final : public errors::error {
 public:
  using error::error;
  [[nodiscard]] std::string_view full_name() const noexcept override { return "CONSOLE.MODE_ERROR"; }
};

// Output does not fit the file's bounded line or page length.
class LAYOUT_ERROR final : public errors::error {
 public:
  using error::error;
  [[nodiscard]] std::string_view full_name() const noexcept override { return "CONSOLE.LAYOUT_ERROR"; }
};

}  // namespace console
