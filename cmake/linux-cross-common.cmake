# Shared part of the toolchain files for Linux on another CPU: set
# linux_triplet (the prefix of Debian's cross compiler, g++-<triplet>) and
# qemu_cpu first. The target's C and C++ libraries are Debian's cross
# packages in /usr/<triplet>.

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${linux_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${linux_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${linux_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# qemu's user-mode emulation runs the tests (CTest puts it in front of every
# test program, the process tests put it in front of the program and the
# probes). It is named rather than left to binfmt_misc, which our machines do
# not mount; -L finds the dynamic loader and libraries of the test programs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${qemu_cpu}-static -L /usr/${linux_triplet})
