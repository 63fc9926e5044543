#pragma once

// Checks of the errors an operation raises, for the unit tests.

#include <gmock/gmock.h>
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

// Expects `run` to raise an `Error` with the full name `full_name` and a
// message that `message` (a gmock matcher) accepts.
template <typename Error, std::invocable Run, typename MessageMatcher>
void expect_raised(Run&& run, std::string_view full_name, const MessageMatcher& message) {
  if (const std::optional<raised_error> error = raised<Error>(std::forward<Run>(run))) {
    EXPECT_EQ(error->full_name, full_name);
    EXPECT_THAT(error->message, message);
  }
}

inline bool message_starts_with(const std::optional<raised_error>& error, std::string_view prefix) {
  return error.has_value() && error->message.starts_with(prefix);
}

}  // namespace test_support
