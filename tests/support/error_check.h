#pragma once

// Checks of the errors an operation raises, for the unit tests.

#include <gtest/gtest.h>

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "errors/error_kinds.h"

namespace test_support {

struct raised_error {
  std::string full_name;
  std::string message;
};

// What `run` raised when it raised an `Error`. Any other outcome, no error or
// an error of another kind, is a test failure and gives nothing.
template <typename Error, std::invocable Run>
std::optional<raised_error> raised(Run&& run) {
  try {
    std::forward<Run>(run)();
  } catch (const Error& error) {
    return raised_error{std::string(error.full_name()), std::string(error.message())};
  } catch (const errors::error& other) {
    ADD_FAILURE() << "raised " << other.full_name() << " : " << other.message();
    return std::nullopt;
  }
  ADD_FAILURE() << "raised nothing";
  return std::nullopt;
}

inline bool message_starts_with(const std::optional<raised_error>& error, std::string_view prefix) {
  return error.has_value() && error->message.starts_with(prefix);
}

}  // namespace test_support
