# Linux on 32-bit ARM, hard float (Debian's g++-arm-linux-gnueabihf, run under
# qemu-arm-static). Where it differs from x86_64, and why it is tested:
# doc/platforms.md's Other CPUs.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(linux_triplet arm-linux-gnueabihf)
set(qemu_cpu arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
