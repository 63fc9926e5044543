# Linux on 32-bit x86 (Debian's g++-i686-linux-gnu, run under
# qemu-i386-static). Where it differs from x86_64, and why it is tested:
# doc/platforms.md's Other CPUs.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(linux_triplet i686-linux-gnu)
set(qemu_cpu i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
