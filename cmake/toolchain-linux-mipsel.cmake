# Linux on 32-bit MIPS, little-endian (Debian's g++-mipsel-linux-gnu, run
# under qemu-mipsel-static): 32-bit long and pointers, signals numbered
# otherwise than on x86, and division by zero checked by a trap instruction
# that the compiler puts after the divide.
set(CMAKE_SYSTEM_PROCESSOR mips)
set(linux_triplet mipsel-linux-gnu)
set(qemu_cpu mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
