# The CPUs besides this x86_64 one that a release is made for, each with its
# Debian architecture. Each has a toolchain file cmake/toolchain-linux-CPU.cmake
# and presets named linux-CPU. Sourced by every script that goes through them.
released_cpus=(aarch64:arm64 i686:i386 s390x:s390x riscv64:riscv64 armhf:armhf armel:armel mips64el:mips64el mipsel:mipsel ppc64el:ppc64el)
released_cpu_names=("${released_cpus[@]%%:*}")
