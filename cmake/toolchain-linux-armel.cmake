# Linux on 32-bit ARM, soft float (Debian's g++-arm-linux-gnueabi, run under
# qemu-arm-static): char is unsigned, and Debian's armel baseline has no divide
# instruction, so integer division is a call into libgcc's helper, as on armhf.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(linux_triplet arm-linux-gnueabi)
set(qemu_cpu arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
