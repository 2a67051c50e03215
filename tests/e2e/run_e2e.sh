#!/bin/bash
# Runs the end-to-end link test: qlx4200-sim on a pseudo-terminal that the real libserialport
# sees as the USB port /dev/ttyACM0 (see usb_port_stage.sh).
#
# Usage: run_e2e.sh SIM_BINARY TEST_BINARY [WORK_DIR [ARGUMENTS...]]
# TEST_BINARY runs with ARGUMENTS against the configured board; without ARGUMENTS it is a test
# program whose groups each run against a board of their own.
# Exit code 77 (skipped, with the reason) where no mount namespace can be made.
set -euo pipefail

sim=$1
test_binary=$2
work=${3:-$PWD/e2e-root}
shift $(($# < 3 ? $# : 3))
arguments=("$@")

# shellcheck source=usb_port_stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/usb_port_stage.sh"
enter_private_namespace "$work" "$0" "$sim" "$test_binary" "$work" "${arguments[@]}"

# One qlx4200-sim per group of tests, each started with the options its tests expect. All are
# started before /dev is replaced, since a pseudo-terminal is made through /dev/ptmx.
sim_pids=()
# shellcheck disable=SC2317 # run by the EXIT trap below, which shellcheck does not follow here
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
start_board other --input D --output A --offset -3 --range-min 0 --range-max 100 --name "E2E Outra"
start_board unplugged
unplugged_pid=${sim_pids[-1]}
# A board whose calibrator's input is a file (the check's --apply-command writes it), with an
# offset error of its own.
start_board calibrated --input D --output A --range-min 0 --range-max 100 --sampling-time 1 \
    --error-offset 0.8 --applied-file "$work/calibrador"
present_as_usb_port "$(head -n 1 "$work/config.pty")" "$work"

# Each group of tests against its own board, presented in turn as /dev/ttyACM0.
failed=0
run_against() {
    local name=$1 filter=$2
    stage mount --bind "$(head -n 1 "$work/$name.pty")" /dev/ttyACM0
    "$test_binary" --gtest_brief=0 --gtest_filter="$filter" || failed=1
    umount /dev/ttyACM0
}

if ((${#arguments[@]} > 0)); then
    stage mount --bind "$(head -n 1 "$work/config.pty")" /dev/ttyACM0
    "$test_binary" "${arguments[@]}"
    exit
fi
run_against config '-EndToEndRecoveryTest.*:EndToEndUnplugTest.*:ProfileEndToEndTest.*:CheckEndToEndTest.*'
# A profile read from one board (into the shared folder) and applied to another.
export QLX_E2E_SHARED=$work
run_against config 'ProfileEndToEndTest.ReadFromOneBoard'
run_against other 'ProfileEndToEndTest.AppliedToAnother'
run_against late 'EndToEndRecoveryTest.AfterLateReplies*'
run_against stray 'EndToEndRecoveryTest.AfterStrayBytes*'
QLX_E2E_SIM_PID=$unplugged_pid run_against unplugged 'EndToEndUnplugTest.*'
QLX_E2E_CALIBRATOR=$work/calibrador run_against calibrated 'CheckEndToEndTest.*'
exit "$failed"
