# Sourced by scripts/test-windows: what a route needs on this machine. The
# cross compiler and the Wine of the route are installed when missing;
# enter_wine ROUTE BUILD-DIR WINE-FILE MOUNTS-FILE then names that Wine in a
# Wine file (suite.sh's write_wine_file). Whatever is mounted on the way is
# listed in a mounts file, one path a line, and undone by unmount_all, last
# first.
#
# The wow64 route's Wine is Debian unstable's, installed with debootstrap into
# a folder kept between runs (WOW64-ROOT) and entered with chroot, with the
# build folder bound at the same path inside.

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
    wow64) command -v debootstrap >/dev/null || missing+=(debootstrap) ;;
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

wow64_wine_dir=/usr/lib/x86_64-linux-gnu/wine

# Debian unstable with its Wine, made once and reused while complete. It is
# made under another name and renamed when done, so a folder of the final
# name is always complete. Unstable's Release file may be past its
# Valid-Until date where the archive is a snapshot: apt is told not to mind.
make_wow64_wine_root() { # make_wow64_wine_root ROOT MOUNTS-FILE
  local wow64_root=$1 mounts_file=$2 partial=$1.partial ntdll=${wow64_wine_dir#/}/i386-windows/ntdll.dll
  if [[ ! -d $wow64_root ]]; then
    mounted_under "$partial" && fail "something is still mounted under $partial; unmount it first"
    rm -rf "$partial"
    local archive
    archive=$(debian_archive)
    [[ -n $archive ]] || fail "found no Debian archive for this release in the machine's apt sources"
    echo "test-windows: making $wow64_root (Debian unstable from $archive)"
    mkdir -p "$(dirname "$wow64_root")"
    debootstrap --variant=minbase sid "$partial" "$archive" >"$partial.log" 2>&1 \
      || fail "debootstrap failed; its log is $partial.log"
    mount_into "$mounts_file" "$partial/proc" -t proc proc
    local apt=(chroot "$partial" apt-get -o Acquire::Check-Valid-Until=false -o DPkg::Lock::Timeout=900)
    "${apt[@]}" update >>"$partial.log" 2>&1 || fail "apt-get update in $partial failed; see $partial.log"
    DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y wine wine64 >>"$partial.log" 2>&1 \
      || fail "installing Wine in $partial failed; see $partial.log"
    "${apt[@]}" clean
    unmount_all "$mounts_file"
    [[ -f $partial/$ntdll ]] \
      || fail "the Wine in $partial ($(chroot "$partial" dpkg-query -W -f '${Version}' wine)) has no $ntdll: it cannot run 32-bit programs (WoW64)"
    mv "$partial" "$wow64_root"
    rm -f "$partial.log"
  fi
  [[ -f $wow64_root/$ntdll ]] || fail "the Wine in $wow64_root has no $ntdll: it cannot run 32-bit programs (WoW64); remove the folder to make it anew"
}

# enter_wine ROUTE BUILD-DIR WINE-FILE MOUNTS-FILE [WOW64-ROOT]: WOW64-ROOT is
# the folder the wow64 route keeps its Wine in.
enter_wine() {
  local route=$1 build_dir=$2 wine_file=$3 mounts_file=$4 wow64_root=${5:-}
  case $route in
    wine32) write_wine_file "$wine_file" win32 "$wine32_loader" wineserver ;;
    wine64) write_wine_file "$wine_file" win64 "$wine64_loader" wineserver ;;
    wow64)
      mkdir -p "$(dirname "$wow64_root")"
      # One run at a time in the shared folder (its making included).
      exec 9>"$wow64_root.lock"
      flock 9
      local start=$SECONDS
      make_wow64_wine_root "$wow64_root" "$mounts_file"
      echo "test-windows: Wine $(chroot "$wow64_root" dpkg-query -W -f '${Version}' wine) in $wow64_root, ready in $((SECONDS - start)) s"
      # The build folder sits at the same path inside, so every path the tests
      # use means the same file on both sides.
      mount_into "$mounts_file" "$wow64_root/proc" -t proc proc
      mount_into "$mounts_file" "$wow64_root/dev" --bind /dev
      mount_into "$mounts_file" "$wow64_root/dev/shm" -t tmpfs -o mode=1777 tmpfs
      mount_into "$mounts_file" "$wow64_root$build_dir" --bind "$build_dir"
      write_wine_file "$wine_file" win64 "$wow64_wine_dir/wine" "$wow64_wine_dir/wineserver" "$wow64_root"
      ;;
  esac
}
