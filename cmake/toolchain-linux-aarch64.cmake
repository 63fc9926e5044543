# Linux on 64-bit ARM (Debian's g++-aarch64-linux-gnu, run under
# qemu-aarch64-static): char is unsigned, and integer division by zero does
# not trap.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(linux_triplet aarch64-linux-gnu)
set(qemu_cpu aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
