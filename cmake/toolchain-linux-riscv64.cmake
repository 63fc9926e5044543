# Linux on 64-bit RISC-V (Debian's g++-riscv64-linux-gnu, run under
# qemu-riscv64-static). Where it differs from x86_64, and why it is tested:
# doc/platforms.md's Other CPUs.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(linux_triplet riscv64-linux-gnu)
set(qemu_cpu riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake)
