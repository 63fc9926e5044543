# Settings every target of the project shares: warnings, asserts, sanitizers,
# and keeping the build machine's directories out of the binaries.

add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  $<$<BOOL:${SEARCH_DRIVER_WERROR}>:-Werror>
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")

# Asserts stay on in every build kind, the release program included: when an
# invariant breaks, the program stops (abort, status 134 on Linux) rather than
# print a wrong answer that users would take for the reference, and the test
# suite checks exactly the code that ships. The standard library's own checks
# go with them: an index past the end of a std::array, span or string_view
# stops the program too, where it would otherwise read or write a neighbour
# unseen.
# -UNDEBUG comes after the -DNDEBUG of CMake's per-kind flags.
target_compile_options(project_options INTERFACE -UNDEBUG)
target_compile_definitions(project_options INTERFACE _GLIBCXX_ASSERTIONS)

# The fuzz targets run under both sanitizers, so a fuzz build is a sanitizer
# build through and through (which also keeps search_driver dynamically linked,
# as the sanitizers' run-time needs).
if(SEARCH_DRIVER_FUZZ)
  set(SEARCH_DRIVER_SANITIZE ON)
endif()

if(SEARCH_DRIVER_SANITIZE)
  target_compile_options(project_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(project_options INTERFACE -fsanitize=address,undefined)

  # Under ctest: the fault handler's tests need processor faults to reach the
  # program's own handler rather than AddressSanitizer's. That is the default
  # (allow_user_segv_handler), spelled out so that a developer's ASAN_OPTIONS
  # cannot change it; full stack traces make a UBSan finding easier to read.
  # SEARCH_DRIVER_SANITIZED tells the process tests that the sanitizers' run
  # time shares standard error.
  # tests/CMakeLists.txt gives every test this environment.
  set(sanitizer_test_environment
    "SEARCH_DRIVER_SANITIZED=set:1"
    "ASAN_OPTIONS=string_append::allow_user_segv_handler=1"
    "UBSAN_OPTIONS=string_append::print_stacktrace=1")
endif()

# The libraries the fuzz targets call get the fuzzer's coverage
# instrumentation as well, or the fuzzer would steer blind.
if(SEARCH_DRIVER_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SEARCH_DRIVER_FUZZ needs clang (the fuzz preset chooses clang++-14)")
  endif()
  target_compile_options(project_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Code that only the tests run (the test files, their support library, the
# test programs and GoogleTest) is compiled without optimisation or debug
# information in a build for another CPU, where it is most of the build's
# processor time: at -O0 the unit test files take half the time they take at
# -O2. What the tests check there, the libraries and the program, keeps the
# flags the program ships with; only what the test files inline from the
# libraries' headers is compiled at -O0 in them. The native and sanitizer
# builds compile the tests as before.
# On RISC-V the linker's relaxation, which shortens calls and loads, takes
# 45 s over the unit tests' -O0 objects (2 s over -O2 ones) and under a
# second without: a test program is linked without it.
function(test_code_options target)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_options(${target} PRIVATE -O0 -g0)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^riscv")
      target_link_options(${target} PRIVATE -Wl,--no-relax)
    endif()
  endif()
endfunction()

# One helper per kind of target keeps the per-folder lists short.
function(project_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC project_options)
endfunction()

# The shipped program is stripped, and what the build tested is what ships, so
# every build that can ship strips it after linking. Its debug information goes
# to <program>.debug beside it, which gdb finds through the debug link; the
# compiler's version notes (.comment) go with it.
# On mipsel, the --only-keep-debug step warns that a note "can't be allocated
# in segment 0" of the .debug file; doc/platforms.md says why it is harmless.
# objcopy stamps a PE file it writes with the time of day, or with
# SOURCE_DATE_EPOCH when that is set: 0 keeps the .exe's time stamp what the
# linker left (--no-insert-timestamp), whenever it is built.
function(split_debug_info target)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "no objcopy for ${CMAKE_CXX_COMPILER}: cannot strip ${target}")
  endif()
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${objcopy} --strip-all --remove-section=.comment --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug
            $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    VERBATIM)
endfunction()
