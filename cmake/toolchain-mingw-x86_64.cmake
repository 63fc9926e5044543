# The same Windows console program built for 64 bits (Debian's
# g++-mingw-w64-x86-64): a stand-in that wine64 can run on a machine whose
# kernel cannot run the 32-bit Wine.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw_prefix x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
