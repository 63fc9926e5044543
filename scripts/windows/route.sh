# Sourced by scripts/test-windows: how this machine can run the Windows
# program. choose_route prints the route and why.
#
# Routes for the 32-bit program:
#   wine32  Debian 12's wine32:i386 on this machine. Wine's 32-bit loader is an
#           i386 Linux program, so the kernel must run those.
#   wow64   a Wine built for WoW64 (a 32-bit Windows program inside a 64-bit
#           Wine process, no i386 Linux program anywhere), from Debian
#           unstable (see provision.sh). It still needs the CPU to run 32-bit
#           code inside a 64-bit process.
#   vm      neither: an emulated x86-64 PC whose own Linux runs the wine32
#           route inside (see vm.sh). Slower, but the program meets the
#           CPU's own faults there, as natively.
#   none    a forced route this machine cannot take: the 32-bit program can
#           be built and checked, not run.
# The 64-bit stand-in always takes wine64.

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

# What WoW64 needs of the machine: a 64-bit process that calls the i386
# system call gate (Wine sets its 32-bit thread area through it) and runs
# code in the 32-bit code segment. Some virtual machines give neither; Wine
# then dies of a segmentation fault before the program starts.
runs_32bit_code_in_64bit_process() {
  local dir
  dir=$(mktemp -d)
  cat >"$dir/p.s" <<'ASM'
        .text
        .code64
        .globl _start
_start:
        movl $20, %eax                  # getpid, through the i386 gate
        int $0x80
        testl %eax, %eax
        jle 1f
        movq %rsp, %rbx                 # the 32-bit code needs a stack below 4 GiB
        leaq stack_top(%rip), %rsp
        lcall *far_target(%rip)         # into the 32-bit code segment and back
        movq %rbx, %rsp
        cmpl $42, %eax
        jne 1f
        movl $60, %eax
        xorl %edi, %edi
        syscall
1:      movl $60, %eax
        movl $1, %edi
        syscall

        .code32
code32:
        movl $42, %eax
        lret

        .data
far_target:
        .long code32
        .word 0x23                      # the user 32-bit code segment of x86-64 Linux
        .bss
        .balign 16
        .space 4096
stack_top:
ASM
  as --64 -o "$dir/p.o" "$dir/p.s" && ld -m elf_x86_64 -o "$dir/p" "$dir/p.o" || fail "as and ld (binutils) are needed"
  local status=0
  { "$dir/p"; } 2>/dev/null || status=$?
  rm -rf "$dir"
  ((status == 0))
}

# choose_route ARCH REQUESTED: prints the route, a space and the reason for
# it. REQUESTED is auto, wine32, wow64 or vm (only the 32-bit program has a
# choice); a forced route the machine cannot take is refused here, before any
# set-up. The vm route needs no 32-bit mode of the CPU, but it is the slowest:
# taken only where neither of the others runs, or when forced.
choose_route() {
  local arch=$1 requested=$2
  if [[ $arch == x86_64 ]]; then
    echo "wine64 the 64-bit stand-in"
    return
  fi
  case $requested in
    auto)
      if runs_i386_programs; then
        echo "wine32 this kernel runs i386 programs"
      elif runs_32bit_code_in_64bit_process; then
        echo "wow64 this kernel runs no i386 program, but 32-bit code inside a 64-bit process"
      else
        echo "vm this machine runs no 32-bit x86 code: no i386 program, and no 32-bit code inside a 64-bit process"
      fi
      ;;
    wine32)
      if runs_i386_programs; then
        echo "wine32 forced by WINDOWS_ROUTE"
      else
        echo "none this kernel runs no i386 program, and the 32-bit Wine is one"
      fi
      ;;
    wow64)
      if runs_32bit_code_in_64bit_process; then
        echo "wow64 forced by WINDOWS_ROUTE"
      else
        echo "none this machine runs no 32-bit code inside a 64-bit process, which WoW64 needs"
      fi
      ;;
    vm) echo "vm forced by WINDOWS_ROUTE" ;;
    *) usage_error "WINDOWS_ROUTE is auto, wine32, wow64 or vm" ;;
  esac
}
