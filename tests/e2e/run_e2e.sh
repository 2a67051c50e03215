#!/bin/bash
# Runs the end-to-end link test: qlx4200-sim on a pseudo-terminal that the real libserialport
# sees as the USB port /dev/ttyACM0 (see usb_port_stage.sh).
#
# Usage: run_e2e.sh SIM_BINARY TEST_BINARY [WORK_DIR]
# Exit code 77 (skipped, with the reason) where no mount namespace can be made.
set -euo pipefail

sim=$1
test_binary=$2
work=${3:-$PWD/e2e-root}

# shellcheck source=usb_port_stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/usb_port_stage.sh"
enter_private_namespace "$work" "$0" "$sim" "$test_binary" "$work"

trap stop_sim EXIT
start_sim "$work" "$sim" --input C --output G --error-signal H --offset 1.5 --range-min -10 \
    --range-max 250 --name "E2E Forno" --sampling-time 5 --serial-number KV420099887766 \
    --firmware-version 02.10 --live-value 25
present_as_usb_port "$sim_pty" "$work"

"$test_binary" --gtest_brief=0
