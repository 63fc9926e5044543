# Linux on IBM Z (Debian's g++-s390x-linux-gnu, run under qemu-s390x-static):
# big-endian, and char is unsigned.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(linux_triplet s390x-linux-gnu)
set(qemu_cpu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
