# Linux on 64-bit MIPS, little-endian (Debian's g++-mips64el-linux-gnuabi64,
# run under qemu-mips64el-static): the kernel numbers some signals otherwise
# than on x86 (SIGBUS is 10), and the compiler checks a divisor itself, with a
# trap instruction after the divide.
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(linux_triplet mips64el-linux-gnuabi64)
set(qemu_cpu mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
