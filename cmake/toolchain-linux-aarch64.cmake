# Linux on 64-bit ARM (Debian's g++-aarch64-linux-gnu, run under
# qemu-aarch64-static). Where it differs from x86_64, and why it is tested:
# doc/platforms.md's Other CPUs.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(linux_triplet aarch64-linux-gnu)
set(qemu_cpu aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
