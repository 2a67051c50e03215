# shellcheck shell=bash
# Sourced by the tests that talk to qlx4200-sim through the real libserialport: it runs the
# calling script in a private mount namespace and there presents the simulator's pseudo-terminal
# as the board's USB port /dev/ttyACM0, with the board's USB descriptors. The machine's /sys and
# /dev stay as they are.
#
#   source usb_port_stage.sh
#   enter_private_namespace SCRATCH_DIR "$0" "$@"   # from here on: inside, SCRATCH_DIR a tmpfs
#   start_sim SCRATCH_DIR SIM_BINARY [SIM OPTIONS...]  # sets sim_pid and sim_pty
#   present_as_usb_port "$sim_pty" SCRATCH_DIR
#   unplug_usb_port SCRATCH_DIR; plug_usb_port PTY SCRATCH_DIR [ADDRESS [SERIAL]]  # hot-plug
#   ...                                              # stop_sim in the caller's EXIT trap
#
# Exit code 77 (skipped, with the reason) where no mount namespace can be made.

readonly SKIPPED=77

# Under CI, which installs everything these stages need, a stage that cannot be set is a failure.
skip() {
    echo "SKIPPED: $*"
    [[ ${CI:-} != true ]] || exit 1
    exit "$SKIPPED"
}

# A mount that this machine does not allow means the stage cannot be set, not that the code under
# test is broken.
stage() {
    "$@" || skip "cannot set up the namespace: $*"
}

# Outside the namespace: runs `bash SCRIPT ARGS...` again inside a new one and exits with its
# status. Inside: mounts a tmpfs on SCRATCH_DIR and returns.
enter_private_namespace() {
    local scratch=$1
    shift
    if [[ ${QLX_E2E_NAMESPACE:-} != inside ]]; then
        [[ $(id -u) == 0 ]] || skip "needs root to make a private mount namespace"
        command -v unshare >/dev/null || skip "unshare is not installed"
        unshare --mount --propagation private true 2>/dev/null ||
            skip "cannot make a private mount namespace here"
        mkdir -p "$scratch"
        QLX_E2E_NAMESPACE=inside exec unshare --mount --propagation private bash "$@"
    fi
    stage mount -t tmpfs tmpfs "$scratch"
}

sim_pid=
sim_pty=

# Starts qlx4200-sim in the background with the given options and waits for its terminal.
start_sim() {
    local scratch=$1 sim=$2
    shift 2
    "$sim" "$@" >"$scratch/sim.out" 2>"$scratch/sim.err" &
    sim_pid=$!
    for _ in $(seq 50); do
        [[ -s $scratch/sim.out ]] && break
        sleep 0.1
    done
    sim_pty=$(head -n 1 "$scratch/sim.out")
    [[ -c $sim_pty ]] || {
        echo "qlx4200-sim did not start: $(cat "$scratch/sim.err")"
        exit 1
    }
}

stop_sim() {
    if [[ -n $sim_pid ]]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
        sim_pid=
    fi
}

# /sys/class/tty and /dev of this namespace gain ttyACM0: the terminal PTY, below a USB device
# whose manufacturer string is the board's.
present_as_usb_port() {
    local pty=$1 scratch=$2
    # /sys/class/tty: the machine's entries, to which ttyACM0 is added.
    mkdir -p "$scratch/class-tty"
    cp -P /sys/class/tty/* "$scratch/class-tty/"
    stage mount --bind "$scratch/class-tty" /sys/class/tty

    # /dev: a tmpfs holding the machine's entries again, to which ttyACM0 is added.
    mkdir -p "$scratch/old-dev"
    stage mount --rbind /dev "$scratch/old-dev"
    stage mount -t tmpfs -o mode=755 tmpfs /dev
    local entry name
    shopt -s dotglob nullglob
    for entry in "$scratch"/old-dev/*; do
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
    shopt -u dotglob nullglob
    # The host's ptmx, bound in here, finds no devpts beside it: a simulator started from now on
    # (a board plugged in later) opens its terminal through the one that /dev/pts holds.
    umount /dev/ptmx 2>/dev/null || true
    rm -f /dev/ptmx
    ln -s pts/ptmx /dev/ptmx
    plug_usb_port "$pty" "$scratch"
}

# The board plugged in on ttyACM0 (after present_as_usb_port set the stage): a USB device folder
# with its descriptors, USB address ADDRESS (7 unless given; a re-plug gets a new one) and
# serial number SERIAL, its interface below it and the tty below that, in /sys/class/tty and as
# /dev/ttyACM0.
plug_usb_port() {
    local pty=$1 scratch=$2 address=${3:-7} serial=${4:-KV420099887766}
    local usb_device=$scratch/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1
    local interface=$usb_device/1-1:1.0
    # The device node first: the port is listed once its /sys/class/tty entry is there.
    touch /dev/ttyACM0
    stage mount --bind "$pty" /dev/ttyACM0
    mkdir -p "$interface/tty/ttyACM0"
    ln -sfn ../.. "$interface/tty/ttyACM0/device"
    printf '1\n' >"$usb_device/busnum"
    printf '%s\n' "$address" >"$usb_device/devnum"
    printf '0483\n' >"$usb_device/idVendor"
    printf '5740\n' >"$usb_device/idProduct"
    printf 'KORVAN - KVQLX4200\n' >"$usb_device/manufacturer"
    printf 'QLX-4200\n' >"$usb_device/product"
    printf '%s\n' "$serial" >"$usb_device/serial"
    ln -sfn "$interface/tty/ttyACM0" "$scratch/class-tty/ttyACM0"
}

# The board unplugged from ttyACM0, as the kernel takes a USB serial port away: its tty leaves
# /sys/class/tty, /dev/ttyACM0 goes, and so does the USB device folder. (The terminal's hang-up
# is the simulator's part: SIGUSR2.)
unplug_usb_port() {
    local scratch=$1
    rm -f "$scratch/class-tty/ttyACM0"
    umount --lazy /dev/ttyACM0 2>/dev/null || true  # the program may still hold it open
    rm -f /dev/ttyACM0
    rm -rf "$scratch/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1"
}
