# Settings every target of the project shares: warnings, sanitizers, and
# keeping the build machine's directories out of the binaries.

add_library(project_options INTERFACE)
target_compile_options(project_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  $<$<BOOL:${SEARCH_DRIVER_WERROR}>:-Werror>
  "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")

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
  set(sanitizer_environment ${CMAKE_BINARY_DIR}/sanitizer_environment.cmake)
  file(WRITE ${sanitizer_environment}
    "set(ENV{ASAN_OPTIONS} \"\$ENV{ASAN_OPTIONS}:allow_user_segv_handler=1\")\n"
    "set(ENV{UBSAN_OPTIONS} \"\$ENV{UBSAN_OPTIONS}:print_stacktrace=1\")\n")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES ${sanitizer_environment})
endif()

# One helper per kind of target keeps the per-folder lists short.
function(project_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC project_options)
endfunction()
