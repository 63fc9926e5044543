# Linux on 64-bit POWER, little-endian (Debian's g++-powerpc64le-linux-gnu,
# run under qemu-ppc64le-static). Where it differs from x86_64, and why it is
# tested: doc/platforms.md's Other CPUs.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(linux_triplet powerpc64le-linux-gnu)
set(qemu_cpu ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
