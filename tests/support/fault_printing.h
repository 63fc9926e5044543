#pragma once

#include <ostream>

#include "lifecycle/report.h"

namespace lifecycle {

// For gtest's messages: the fault as its report would name it.
inline void PrintTo(const fault& what, std::ostream* out) {
  constexpr const char* names[] = {"STORAGE_ERROR", "CONSTRAINT_ERROR", "PROGRAM_ERROR"};
  *out << names[static_cast<int>(what.kind)] << " : " << what.message;
}

}  // namespace lifecycle
