# Sourced by scripts/test-windows: the vm route, for machines that run no
# 32-bit x86 code at all. A whole x86-64 PC is emulated (QEMU's TCG, no
# hardware help), and inside it Debian 12's own kernel runs i386 programs, so
# the wine32 route runs there unchanged, with the CPU's own faults.
#
# Kept between runs in one folder outside every clone (VM-ROOT below):
#   qemu/        QEMU from bookworm-backports, unpacked there and nowhere
#                else (Debian 12's own QEMU is far slower, and its TCG needs
#                -smap before 32-bit Wine survives an iret)
#   vmlinuz, initrd.img, root.img
#                Debian 12 (minbase, wine, wine32:i386, python3) and its
#                kernel, with a Wine prefix made inside by a first boot
# The folder is made under another name and renamed when complete, so a
# folder of the final name is always complete; it is reused while it is.
#
# Each run boots with -snapshot, so nothing a run does reaches root.img: every
# run starts from the same fresh prefix. The clone and the build folder are
# shared read-only through 9p at their own paths, so every path means the same
# file on both sides. A third share, the job folder, carries the guest's own
# init (vm-init.sh, PID 1 there), the job's settings, and back the suite's
# status: QEMU's own exit status says nothing about the guest.

source scripts/windows/fail.sh
source scripts/windows/provision.sh

vm_release=bookworm
vm_qemu_dir=qemu
# PID 1 of the image: only what reaches the job folder, so that everything
# else the guest does can change without making the image anew.
vm_boot_init=/sbin/search-driver-init

# The private apt of this route: the machine's archive, its release and that
# release's backports, with lists and downloads of its own. The host's own apt
# configuration (sources, pins, lists) is neither read nor changed. It still
# takes dpkg's lock, so it waits for another apt (a suite installing its
# packages) as scripts/lib/packages.sh does. Prints the words of its apt-get
# command, one a line.
vm_private_apt() { # vm_private_apt DIR ARCHIVE
  local dir=$1 archive=$2
  mkdir -p "$dir/lists/partial" "$dir/archives/partial" "$dir/cache" "$dir/parts"
  printf 'deb %s %s main\n' "$archive" "$vm_release" "$archive" "$vm_release-backports" >"$dir/sources.list"
  printf '%s\n' apt-get -q -o DPkg::Lock::Timeout=900 \
    -o "Dir::Etc::SourceList=$dir/sources.list" -o "Dir::Etc::SourceParts=$dir/parts" \
    -o "Dir::Etc::Preferences=/dev/null" -o "Dir::Etc::PreferencesParts=$dir/parts" \
    -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" -o "Dir::Cache::Archives=$dir/archives"
}

# QEMU and whatever it needs that this machine lacks, downloaded against the
# machine's own installed packages and unpacked into DIR/qemu.
vm_unpack_qemu() { # vm_unpack_qemu DIR ARCHIVE
  local dir=$1 archive=$2 deb vm_apt
  mapfile -t vm_apt < <(vm_private_apt "$dir/apt" "$archive")
  "${vm_apt[@]}" update >>"$dir.log" 2>&1 || fail "apt-get update for $vm_release-backports failed; see $dir.log"
  "${vm_apt[@]}" install --download-only -y --no-install-recommends -t "$vm_release-backports" qemu-system-x86 \
    >>"$dir.log" 2>&1 || fail "downloading QEMU from $vm_release-backports failed; see $dir.log"
  for deb in "$dir/apt/archives"/*.deb; do
    dpkg-deb -x "$deb" "$dir/$vm_qemu_dir"
  done
  rm -rf "$dir/apt"
}

# The command of that QEMU, its words one a line. Its firmware paths are
# built in as absolute ones, so they are named here inside the unpacked tree.
# So is its module folder, where the machine's own QEMU packages (another
# build) keep theirs, which it cannot load: it runs in a mount namespace of
# its own with its own modules over that folder, and QEMU_MODULE_DIR too.
vm_qemu() { # vm_qemu DIR
  local root=$1/$vm_qemu_dir modules=/usr/lib/x86_64-linux-gnu/qemu
  printf '%s\n' unshare --mount sh -c '[ ! -d "$1" ] || mount --bind "$0$1" "$1" || exit 125; shift; exec "$@"' \
    "$root" "$modules" env "QEMU_MODULE_DIR=$root$modules" \
    "LD_LIBRARY_PATH=$root/usr/lib/x86_64-linux-gnu:$root/lib/x86_64-linux-gnu" \
    "$root/usr/bin/qemu-system-x86_64" -L "$root/usr/share/qemu" -L "$root/usr/share/seabios"
}

# Debian with Wine and a kernel, as a tree made by debootstrap and then as an
# ext4 image of that tree (mkfs.ext4 -d: nothing is mounted to fill it).
vm_make_image() { # vm_make_image DIR ARCHIVE MOUNTS-FILE
  local dir=$1 archive=$2 mounts_file=$3 tree=$1/tree
  debootstrap --variant=minbase --include=python3 "$vm_release" "$tree" "$archive" >>"$dir.log" 2>&1 \
    || fail "debootstrap failed; its log is $dir.log"
  mount_into "$mounts_file" "$tree/proc" -t proc proc
  chroot "$tree" dpkg --add-architecture i386
  # The initial ramdisk needs only what finds the root file system: the
  # default (most of the kernel's drivers) takes minutes to pack, twice.
  mkdir -p "$tree/etc/initramfs-tools/conf.d"
  echo MODULES=list >"$tree/etc/initramfs-tools/conf.d/search-driver"
  printf '%s\n' virtio_pci virtio_blk ext4 >>"$tree/etc/initramfs-tools/modules"
  local apt=(chroot "$tree" apt-get -q -o DPkg::Lock::Timeout=900)
  "${apt[@]}" update >>"$dir.log" 2>&1 || fail "apt-get update in $tree failed; see $dir.log"
  DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y --no-install-recommends \
    wine wine32:i386 linux-image-amd64 >>"$dir.log" 2>&1 \
    || fail "installing Wine and the kernel in $tree failed; see $dir.log"
  "${apt[@]}" clean
  unmount_all "$mounts_file"
  local kernels=("$tree"/boot/vmlinuz-*) initrds=("$tree"/boot/initrd.img-*)
  cp "${kernels[-1]}" "$dir/vmlinuz"
  cp "${initrds[-1]}" "$dir/initrd.img"

  mkdir -p "$tree/job"
  cat >"$tree$vm_boot_init" <<'INIT'
#!/bin/sh
mount -t proc proc /proc
modprobe 9pnet_virtio
mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 job /job && exec /bin/bash /job/init
echo "search-driver-init: no job folder" >&2
echo o >/proc/sysrq-trigger
INIT
  chmod 755 "$tree$vm_boot_init"

  # Room for the prefix (about 0.3 GB) and the suite's writes (-snapshot
  # keeps those out of the file); a sparse file holds only what is used.
  local size_mb
  size_mb=$(($(du -sm "$tree" | cut -f1) * 5 / 4 + 1536))
  mkfs.ext4 -q -F -L root -d "$tree" "$dir/root.img" "${size_mb}M" >>"$dir.log" 2>&1 \
    || fail "mkfs.ext4 -d (e2fsprogs) failed; see $dir.log"
  rm -rf "$tree"
}

# boot_vm DIR MODE BUILD-DIR [QEMU-OPTION...]: one boot of the image; MODE
# (prefix or suite) goes to the guest with the paths it needs. The guest's
# status is returned; none at all (a guest that never got there) is a failure.
boot_vm() {
  local dir=$1 mode=$2 build_dir=$3
  local job
  job=$(mktemp -d -t search-driver-vm-job.XXXXXX)
  cp scripts/windows/vm-init.sh "$job/init"
  {
    printf 'mode=%q\n' "$mode"
    printf 'clone=%q\n' "$PWD"
    printf 'build_dir=%q\n' "$build_dir"
  } >"$job/settings"
  local qemu
  mapfile -t qemu < <(vm_qemu "$dir")
  local shares=(
    -virtfs "local,path=$job,mount_tag=job,security_model=none"
    -virtfs "local,path=$PWD,mount_tag=clone,security_model=none,readonly=on"
    -virtfs "local,path=$build_dir,mount_tag=build,security_model=none,readonly=on"
  )
  # The console is the guest's serial port, here on standard output.
  # One processor: with two, a run of the program took 2 to 3 s instead of
  # 0.5 whenever the host was busy, nearly all of it in the guest's kernel.
  # tsc=reliable: TCG's time-stamp counters all come from one clock; without
  # it the kernel falls back to the HPET, an emulated device read on every
  # clock_gettime.
  timeout 2400 "${qemu[@]}" -accel tcg -smp 1 -cpu max -m 3072 \
    -display none -monitor none -serial stdio -nic none -no-reboot \
    -kernel "$dir/vmlinuz" -initrd "$dir/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 quiet panic=-1 tsc=reliable init=$vm_boot_init" \
    -drive "file=$dir/root.img,format=raw,if=virtio" "${shares[@]}" "${@:4}" </dev/null \
    || fail "QEMU failed or was stopped (status $?)"
  local status
  status=$(cat "$job/status" 2>/dev/null) || status=""
  rm -rf "$job"
  [[ $status =~ ^[0-9]+$ ]] || fail "the virtual machine ended without a status ($mode)"
  return "$status"
}

# make_vm VM-ROOT BUILD-DIR MOUNTS-FILE: the cached folder, made when
# missing: QEMU, the image, and in it a prefix made by a first boot (which
# sees BUILD-DIR as every boot does, and reads nothing there).
make_vm() {
  local vm_root=$1 build_dir=$2 mounts_file=$3 partial=$1.partial
  [[ -d $vm_root ]] && return 0
  mounted_under "$partial" && fail "something is still mounted under $partial; unmount it first"
  rm -rf "$partial" "$partial.log"
  local archive
  archive=$(debian_archive)
  [[ -n $archive ]] || fail "found no Debian archive for this release in the machine's apt sources"
  echo "test-windows: making $vm_root (QEMU from $vm_release-backports, Debian $vm_release with Wine, from $archive)"
  mkdir -p "$partial"
  local start=$SECONDS
  vm_unpack_qemu "$partial" "$archive"
  vm_make_image "$partial" "$archive" "$mounts_file"
  echo "test-windows: QEMU and the image made in $((SECONDS - start)) s; making the Wine prefix inside"
  boot_vm "$partial" prefix "$build_dir" || fail "making the Wine prefix in the virtual machine failed"
  mv "$partial" "$vm_root"
  rm -f "$partial.log"
}

# run_suite_in_vm VM-ROOT BUILD-DIR MOUNTS-FILE: the status of the suite run
# in the virtual machine against the 32-bit program, with the cached folder
# VM-ROOT.
run_suite_in_vm() {
  local vm_root=$1 build_dir=$2 mounts_file=$3
  mkdir -p "$(dirname "$vm_root")"
  # One run at a time on the cached folder (its making included).
  exec 8>"$vm_root.lock"
  flock 8
  local start=$SECONDS
  make_vm "$vm_root" "$build_dir" "$mounts_file"
  local file
  for file in vmlinuz initrd.img root.img "$vm_qemu_dir/usr/bin/qemu-system-x86_64"; do
    [[ -e $vm_root/$file ]] || fail "$vm_root lacks $file; remove the folder to make it anew"
  done
  # Its libraries beside it are only those the machine lacked when it was
  # unpacked.
  local qemu version
  mapfile -t qemu < <(vm_qemu "$vm_root")
  version=$("${qemu[@]}" --version 2>&1 | head -n 1) && [[ $version == QEMU* ]] \
    || fail "the QEMU in $vm_root does not start ($version); remove the folder to make it anew"
  echo "test-windows: $version and the image in $vm_root, ready in $((SECONDS - start)) s"
  start=$SECONDS
  local status=0
  boot_vm "$vm_root" suite "$build_dir" -snapshot || status=$?
  echo "test-windows: virtual machine booted, suite run and powered off in $((SECONDS - start)) s"
  return "$status"
}
