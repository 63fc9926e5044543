#pragma once

// The input/output error kinds, declared by the console layer. Their full
// names carry the layer's name as a prefix.

#include "errors/error_kinds.h"

namespace console {

inline constexpr char end_error_name[] = "CONSOLE.END_ERROR";
inline constexpr char device_error_name[] = "CONSOLE.DEVICE_ERROR";
inline constexpr char status_error_name[] = "CONSOLE.STATUS_ERROR";
inline constexpr char mode_error_name[] = "CONSOLE.MODE_ERROR";
inline constexpr char layout_error_name[] = "CONSOLE.LAYOUT_ERROR";

// A read was attempted at the end of the input.
using END_ERROR = errors::kind<end_error_name>;
// The stream failed to read or to write.
using DEVICE_ERROR = errors::kind<device_error_name>;
// The file is not open.
using STATUS_ERROR = errors::kind<status_error_name>;
// The file's mode does not allow the operation.
using MODE_ERROR = errors::kind<mode_error_name>;
// Output does not fit the file's bounded line or page length.
using LAYOUT_ERROR = errors::kind<layout_error_name>;

}  // namespace console
