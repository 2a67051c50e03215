#!/bin/bash
# Runs the end-to-end link test: qlx4200-sim on a pseudo-terminal that the real libserialport
# sees as the USB port /dev/ttyACM0. Everything happens in a private mount namespace, so the
# machine's /sys and /dev stay as they are.
#
# Usage: run_e2e.sh SIM_BINARY TEST_BINARY [WORK_DIR]
# Exit code 77 (skipped, with the reason) where no mount namespace can be made.
set -euo pipefail

readonly SKIPPED=77
sim=$1
test_binary=$2
work=${3:-$PWD/e2e-root}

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
        bash "$0" "$sim" "$test_binary" "$work"
fi

# From here on: inside the namespace.
stage mount -t tmpfs tmpfs "$work"

# One qlx4200-sim per group of tests, each started with the options its tests expect. All are
# started here, before /dev is replaced below, since a pseudo-terminal is made through /dev/ptmx.
sim_pids=()
cleanup() {
    for pid in "${sim_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

# Starts qlx4200-sim with the given options; its terminal's path goes into $work/NAME.pty.
start_board() {
    local name=$1
    shift
    "$sim" "$@" >"$work/$name.pty" 2>"$work/$name.err" &
    sim_pids+=($!)
    for _ in $(seq 50); do
        [[ -s $work/$name.pty ]] && break
        sleep 0.1
    done
    [[ -c $(head -n 1 "$work/$name.pty") ]] ||
        { echo "qlx4200-sim did not start: $(cat "$work/$name.err")"; exit 1; }
}

start_board config --input C --output G --error-signal H --offset 1.5 --range-min -10 \
    --range-max 250 --name "E2E Forno" --sampling-time 5 --serial-number KV420099887766 \
    --firmware-version 02.10 --live-value 25
start_board late --live-counter --fault i:late:2:450
start_board stray --live-counter --fault i:stray:3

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

# Each group of tests against its own board, presented in turn as /dev/ttyACM0.
failed=0
run_against() {
    local name=$1 filter=$2
    stage mount --bind "$(head -n 1 "$work/$name.pty")" /dev/ttyACM0
    "$test_binary" --gtest_brief=0 --gtest_filter="$filter" || failed=1
    umount /dev/ttyACM0
}

run_against config 'EndToEndTest.*'
run_against late 'EndToEndRecoveryTest.AfterLateReplies*'
run_against stray 'EndToEndRecoveryTest.AfterStrayBytes*'
exit "$failed"
