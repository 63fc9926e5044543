# Linux on IBM Z (Debian's g++-s390x-linux-gnu, run under qemu-s390x-static).
# Where it differs from x86_64, and why it is tested: doc/platforms.md's Other
# CPUs.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(linux_triplet s390x-linux-gnu)
set(qemu_cpu s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
