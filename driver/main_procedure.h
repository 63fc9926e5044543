#pragma once

// The whole dialogue: banner, list entry, search question, search, result and
// closing line. END_ERROR and DEVICE_ERROR pass through to the caller.

namespace driver {

void main_procedure();

}  // namespace driver
