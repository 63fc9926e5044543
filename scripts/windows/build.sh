# Sourced by scripts/test-windows: the cross build through the preset of the
# architecture, and the checks that the program is a console program needing
# no DLL of ours, only the system's own, and that it carries the project's
# version.

source scripts/windows/fail.sh

build_and_check() { # build_and_check ARCH BUILD-DIR COMPILER
  local arch=$1 build_dir=$2 compiler=$3
  cmake --preset "windows-$arch" -B "$build_dir"
  cmake --build "$build_dir" -j 2

  local objdump=${compiler%%-g++-posix}-objdump imports subsystem
  imports=$("$objdump" -p "$build_dir/search_driver.exe" | awk '/DLL Name:/ {print $3}' | sort -u | tr '\n' ' ')
  subsystem=$("$objdump" -p "$build_dir/search_driver.exe" | awk '/^Subsystem/ {print $2}')
  echo "search_driver.exe ($arch): imports $imports; subsystem $subsystem"
  if [[ $imports != "KERNEL32.dll msvcrt.dll " || $subsystem != 00000003 ]]; then
    fail "search_driver.exe should be a console program importing only KERNEL32.dll and msvcrt.dll"
  fi
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
  python3 scripts/windows/check_version.py "$build_dir/search_driver.exe" "$version" ||
    fail "search_driver.exe does not carry the version $version"
}
