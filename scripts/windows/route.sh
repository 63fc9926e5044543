# Sourced by scripts/test-windows: how this machine can run the Windows
# program (the routes are described in doc/platforms.md). choose_route prints
# the route and why: wine32 or vm for the 32-bit program, none for a forced
# route this machine cannot take, wine64 for the 64-bit program.

source scripts/windows/fail.sh

# The kernel is asked directly: a five-instruction static i386 program.
# An emulator registered for i386 programs would answer too, but each Wine
# process then takes minutes: no use for tests.
runs_i386_programs() {
  local dir
  dir=$(mktemp -d)
  printf '%s\n' '.globl _start' '_start:' 'movl $1, %eax' 'xorl %ebx, %ebx' 'int $0x80' >"$dir/p.s"
  as --32 -o "$dir/p.o" "$dir/p.s" && ld -m elf_i386 -o "$dir/p" "$dir/p.o" || fail "as and ld (binutils) are needed"
  local status=0
  { "$dir/p"; } 2>/dev/null || status=$?
  rm -rf "$dir"
  ((status == 0)) && ! grep -qx enabled /proc/sys/fs/binfmt_misc/qemu-i386 2>/dev/null
}

# choose_route ARCH REQUESTED: prints the route, a space and the reason for
# it. REQUESTED is auto, wine32 or vm (only the 32-bit program has a
# choice); a forced route the machine cannot take is refused here, before any
# set-up. The vm route needs no 32-bit mode of the CPU, but it is the slowest:
# taken only where wine32 cannot run, or when forced.
choose_route() {
  local arch=$1 requested=$2
  if [[ $arch == x86_64 ]]; then
    echo "wine64 the 64-bit program, which wine64 runs on any x86_64 kernel"
    return
  fi
  case $requested in
    auto)
      if runs_i386_programs; then
        echo "wine32 this kernel runs i386 programs"
      else
        echo "vm this kernel runs no i386 program"
      fi
      ;;
    wine32)
      if runs_i386_programs; then
        echo "wine32 forced by WINDOWS_ROUTE"
      else
        echo "none this kernel runs no i386 program, and the 32-bit Wine is one"
      fi
      ;;
    vm) echo "vm forced by WINDOWS_ROUTE" ;;
    *) usage_error "WINDOWS_ROUTE is auto, wine32 or vm" ;;
  esac
}
