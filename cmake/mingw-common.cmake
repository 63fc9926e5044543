# Shared part of the MinGW-w64 toolchain files: set mingw_prefix first.
# Everything is linked statically, so the .exe needs no DLL beyond those of
# Windows itself (KERNEL32.dll and msvcrt.dll).

set(CMAKE_SYSTEM_NAME Windows)

# The posix thread variant; -static links its winpthreads into the .exe too.
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No link time in the PE header, so that two builds of one commit give the
# same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -mconsole -Wl,--no-insert-timestamp")
