# Sourced by scripts/test-windows: what a route needs on this machine. The
# cross compiler and the Wine of the route are installed when missing;
# enter_wine ROUTE WINE-FILE then names that Wine in a Wine file (suite.sh's
# write_wine_file). Whatever the vm route mounts on the way is listed in a
# mounts file, one path a line, and undone by unmount_all, last first.

source scripts/lib/packages.sh
source scripts/windows/fail.sh
source scripts/windows/suite.sh

wine32_loader=/usr/lib/wine/wine
wine64_loader=/usr/lib/wine/wine64

mounted_under() {
  findmnt -rn -o TARGET | grep -q "^$1\(/\|$\)"
}

mount_into() { # mount_into MOUNTS-FILE TARGET MOUNT-ARGUMENTS...
  mkdir -p "$2"
  mount "${@:3}" "$2"
  echo "$2" >>"$1"
}

unmount_all() { # unmount_all MOUNTS-FILE
  [[ -f $1 ]] || return 0
  local target
  while read -r target; do
    umount "$target" 2>/dev/null || umount -l "$target" || true
  done < <(tac "$1")
  : >"$1"
}

# install_tools COMPILER COMPILER-PACKAGE [ROUTE]: the cross compiler, and the
# Wine of ROUTE when one is given.
install_tools() {
  local compiler=$1 compiler_package=$2 route=${3:-}
  local missing=()
  command -v "$compiler" >/dev/null || missing+=("$compiler_package")
  case $route in
    wine32) [[ -x $wine32_loader ]] || missing+=(wine wine32:i386) ;;
    wine64) [[ -x $wine64_loader ]] || missing+=(wine wine64) ;;
    vm)
      command -v debootstrap >/dev/null || missing+=(debootstrap)
      command -v mkfs.ext4 >/dev/null || missing+=(e2fsprogs)
      ;;
  esac
  ((${#missing[@]})) || return 0
  if [[ " ${missing[*]} " == *:i386* ]]; then
    dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  fi
  ensure_packages --no-install-recommends cmake make python3 binutils binutils-mingw-w64 "${missing[@]}"
}

# The archive this machine's own apt sources name for its release.
debian_archive() {
  local codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' "Release: $codename" | head -n 1
}

# enter_wine ROUTE WINE-FILE: the Wine of route wine32 or wine64.
enter_wine() {
  case $1 in
    wine32) write_wine_file "$2" win32 "$wine32_loader" wineserver ;;
    wine64) write_wine_file "$2" win64 "$wine64_loader" wineserver ;;
  esac
}
