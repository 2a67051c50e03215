#!/usr/bin/env bash
# check_maintainer_scripts.sh <build dir>: runs the package's postinst and postrm against a made-up
# /sys (bind-mounted in a private mount namespace) with a udevadm that only logs, and checks that
# exactly the boards' serial ports are triggered. Skipped (77) where no namespace can be made,
# failed instead under CI.
set -euo pipefail
build="$(cd "$1" && pwd)"
scripts="$build/packaging/debian"

skip() {
  echo "$1; skipped"
  [ "${CI:-}" = true ] && { echo "CI must run this check"; exit 1; }
  exit 77
}

if [ "${QLX_MAINTAINER_NAMESPACE:-}" != inside ]; then
  [ "$(id -u)" = 0 ] || skip "needs root to make a private mount namespace"
  unshare --mount --propagation private true 2>/dev/null || skip "cannot make a private mount namespace"
  QLX_MAINTAINER_NAMESPACE=inside exec unshare --mount --propagation private bash "$0" "$@"
fi

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
sys="$scratch/sys"

# usb_device <bus path> <manufacturer>: a USB device folder with its manufacturer string.
usb_device() {
  mkdir -p "$sys/devices/pci0000:00/$1"
  [ -z "$2" ] || printf '%s\n' "$2" >"$sys/devices/pci0000:00/$1/manufacturer"
}
# tty <name> <device folder below devices/pci0000:00>
tty() {
  mkdir -p "$sys/class/tty/$1" "$sys/devices/pci0000:00/$2"
  ln -s "../../../devices/pci0000:00/$2" "$sys/class/tty/$1/device"
}
usb_device usb1/1-1 "KORVAN - KVQLX4200"
tty ttyACM0 usb1/1-1/1-1:1.0                    # the board on its CDC ACM interface
usb_device usb1/1-2 "FTDI"
tty ttyUSB0 usb1/1-2/1-2:1.0/ttyUSB0            # another maker's converter
usb_device usb2/2-1 "KORVAN - KVQLX4200"
tty ttyUSB1 usb2/2-1/2-1:1.0/ttyUSB1            # the board behind a USB serial driver: two levels up
usb_device usb2/2-2 "KORVAN - KVQLX4200 X"
tty ttyACM1 usb2/2-2/2-2:1.0                    # a name that only starts like the board's
mkdir -p "$sys/class/tty/tty0"                  # a virtual terminal has no device at all

mkdir -p "$scratch/bin"
cat >"$scratch/bin/udevadm" <<'LOG'
#!/bin/sh
echo "$*" >>"$UDEVADM_LOG"
LOG
chmod +x "$scratch/bin/udevadm"
mount --bind "$sys" /sys

failures=0
check() { # check <script> <argument> <expected log>
  local log="$scratch/$1-$2.log"
  : >"$log"
  UDEVADM_LOG="$log" PATH="$scratch/bin:$PATH" sh "$scripts/$1" "$2"
  if [ "$(cat "$log")" != "$3" ]; then
    echo "$1 $2 called udevadm with:"
    cat "$log"
    echo "expected:"
    echo "$3"
    failures=$((failures + 1))
  fi
}
triggered="control --reload-rules
trigger --action=change /sys/class/tty/ttyACM0
trigger --action=change /sys/class/tty/ttyUSB1"
check postinst configure "$triggered"
check postrm remove "$triggered"
check postrm purge "$triggered"
check postrm upgrade ""
[ "$failures" -eq 0 ] && echo "maintainer scripts trigger the boards' ports only"
exit "$((failures > 0))"
