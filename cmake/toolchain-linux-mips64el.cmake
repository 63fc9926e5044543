# Linux on 64-bit MIPS, little-endian (Debian's g++-mips64el-linux-gnuabi64,
# run under qemu-mips64el-static). Where it differs from x86_64, and why it is
# tested: doc/platforms.md's Other CPUs.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(linux_triplet mips64el-linux-gnuabi64)
set(qemu_cpu mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
