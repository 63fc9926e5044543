# Linux on 32-bit x86 (Debian's g++-i686-linux-gnu, run under
# qemu-i386-static): long and pointers of 32 bits, as in the 32-bit Windows
# program.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(linux_triplet i686-linux-gnu)
set(qemu_cpu i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
