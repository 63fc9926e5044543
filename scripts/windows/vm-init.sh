# PID 1 of the virtual machine of the vm route (see vm.sh), run by bash from
# the job folder, /job, which the image's own init has mounted. It does the
# job that /job/settings names and writes its status to /job/status; the host
# reads nothing else. Then it powers the machine off: PID 1 must never end.
#   mode=prefix  make the Wine prefix inside the image (the image is writable)
#   mode=suite   the process suite against the 32-bit program (-snapshot)
set -uo pipefail

power_off() {
  sync
  mount -o remount,ro / 2>/dev/null
  echo o >/proc/sysrq-trigger
  sleep 60
}

finish() { # finish STATUS
  echo "$1" >/job/status
  power_off
}

# The guest's way to give up: PID 1 cannot just exit, so the status goes to
# the host and the machine powers off.
fail_job() {
  echo "test-windows (virtual machine): $*" >&2
  finish 1
}

source /job/settings
stty -onlcr </dev/console 2>/dev/null
exec </dev/null

# The initial ramdisk hands over /dev, /sys and /proc already mounted.
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
mount -t tmpfs -o mode=1777 tmpfs /tmp
mount -t tmpfs -o mode=0755 tmpfs /run
share() { # share TAG PATH
  mkdir -p "$2" && mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000,ro "$1" "$2" \
    || fail_job "cannot mount the $1 share at $2"
}
share clone "$clone"
share build "$build_dir"
cd "$clone" || fail_job "no $clone"
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root

source scripts/lib/build-constants.sh
source scripts/windows/suite.sh

# Debian 12's wine32:i386, as on the wine32 route; the prefix lives in the
# image.
wine_file=/run/wine-route
write_wine_file "$wine_file" win32 /usr/lib/wine/wine wineserver
use_wine_prefix "$wine_file" /var/lib/search-driver/wine-prefix /run/wine-runtime || fail_job "no Wine settings"

case $mode in
  prefix)
    wine_starts "$wine_file" || fail_job "Wine does not start in the virtual machine"
    start=$SECONDS
    mkdir -p "$(dirname "$WINEPREFIX")"
    make_wine_prefix "$wine_file" || fail_job "no Wine prefix"
    echo "test-windows (virtual machine): Wine prefix made in $((SECONDS - start)) s"
    finish 0
    ;;
  suite)
    start=$SECONDS
    start_wine_server "$wine_file" || fail_job "no Wine server"
    echo "test-windows (virtual machine): Wine server started in $((SECONDS - start)) s"
    export_build_constants "$build_dir" || fail_job "no build constants in $build_dir"
    status=0
    run_suite "$wine_file" "$build_dir" vm || status=$?
    stop_wine_server "$wine_file"
    finish "$status"
    ;;
  *) fail_job "unknown mode $mode" ;;
esac
