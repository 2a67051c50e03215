#!/bin/bash
# Runs the end-to-end link test: qlx4200-sim on a pseudo-terminal that the real libserialport
# sees as the USB port /dev/ttyACM0. Everything happens in a private mount namespace, so the
# machine's /sys and /dev stay as they are.
#
# Usage: run_e2e.sh SIM_BINARY TEST_BINARY [WORK_DIR [ARGUMENTS...]]
# TEST_BINARY runs with ARGUMENTS, or with --gtest_brief=0 when none are given.
# Exit code 77 (skipped, with the reason) where no mount namespace can be made.
set -euo pipefail

readonly SKIPPED=77
sim=$1
test_binary=$2
work=${3:-$PWD/e2e-root}
shift $(($# < 3 ? $# : 3))
arguments=("$@")
((${#arguments[@]} > 0)) || arguments=(--gtest_brief=0)

skip() {
    echo "SKIPPED: $*"
    exit "$SKIPPED"
}

# A mount that this machine does not allow means the stage cannot be set, not that the link is
# broken.
stage() {
    "$@" || skip "cannot set up the namespace: $*"
}

if [[ ${QLX_E2E_NAMESPACE:-} != inside ]]; then
    [[ $(id -u) == 0 ]] || skip "needs root to make a private mount namespace"
    command -v unshare >/dev/null || skip "unshare is not installed"
    unshare --mount --propagation private true 2>/dev/null ||
        skip "cannot make a private mount namespace here"
    mkdir -p "$work"
    QLX_E2E_NAMESPACE=inside exec unshare --mount --propagation private \
        bash "$0" "$sim" "$test_binary" "$work" "${arguments[@]}"
fi

# From here on: inside the namespace.
stage mount -t tmpfs tmpfs "$work"

sim_pid=
cleanup() {
    if [[ -n $sim_pid ]]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

"$sim" --input C --output G --error-signal H --offset 1.5 --range-min -10 --range-max 250 \
    --name "E2E Forno" --sampling-time 5 --serial-number KV420099887766 \
    --firmware-version 02.10 --live-value 25 >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do
    [[ -s $work/sim.out ]] && break
    sleep 0.1
done
pty=$(head -n 1 "$work/sim.out")
[[ -c $pty ]] || { echo "qlx4200-sim did not start: $(cat "$work/sim.err")"; exit 1; }

# A USB device folder with its descriptors, its interface below it and the tty below that.
usb_device=$work/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1
interface=$usb_device/1-1:1.0
mkdir -p "$interface/tty/ttyACM0"
ln -s ../.. "$interface/tty/ttyACM0/device"
printf '1\n' >"$usb_device/busnum"
printf '7\n' >"$usb_device/devnum"
printf '0483\n' >"$usb_device/idVendor"
printf '5740\n' >"$usb_device/idProduct"
printf 'KORVAN - KVQLX4200\n' >"$usb_device/manufacturer"
printf 'QLX-4200\n' >"$usb_device/product"
printf 'KV420099887766\n' >"$usb_device/serial"

# /sys/class/tty: the machine's entries plus ttyACM0.
mkdir -p "$work/class-tty"
cp -P /sys/class/tty/* "$work/class-tty/"
ln -s "$interface/tty/ttyACM0" "$work/class-tty/ttyACM0"
stage mount --bind "$work/class-tty" /sys/class/tty

# /dev: a tmpfs holding the machine's entries again, plus the terminal as /dev/ttyACM0.
mkdir -p "$work/old-dev"
stage mount --rbind /dev "$work/old-dev"
stage mount -t tmpfs -o mode=755 tmpfs /dev
shopt -s dotglob nullglob
for entry in "$work"/old-dev/*; do
    name=${entry##*/}
    if [[ -L $entry ]]; then
        cp -P "$entry" "/dev/$name"
    elif [[ -d $entry ]]; then
        mkdir "/dev/$name"
        stage mount --rbind "$entry" "/dev/$name"
    else
        touch "/dev/$name"
        stage mount --bind "$entry" "/dev/$name"
    fi
done
touch /dev/ttyACM0
stage mount --bind "$pty" /dev/ttyACM0

"$test_binary" "${arguments[@]}"
