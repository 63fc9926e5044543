# Linux on 32-bit MIPS, little-endian (Debian's g++-mipsel-linux-gnu, run
# under qemu-mipsel-static). Where it differs from x86_64, and why it is
# tested: doc/platforms.md's Other CPUs.
set(CMAKE_SYSTEM_PROCESSOR mips)
set(linux_triplet mipsel-linux-gnu)
set(qemu_cpu mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
