# Linux on 32-bit ARM, hard float (Debian's g++-arm-linux-gnueabihf, run
# under qemu-arm-static): char is unsigned, and Debian's default -march has no
# divide instruction, so integer division is a call into libgcc's helper.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(linux_triplet arm-linux-gnueabihf)
set(qemu_cpu arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
