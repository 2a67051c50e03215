#!/usr/bin/env bash
# Times the desktop tool following the board: an unplug to the connection-failure page, and a
# plug-in (another board) to its home page with no click.
#   scripts/measure_hotplug.sh [build-dir] [runs]
# Each run is the hot-plug scenario of tests/gui/run_gui_acceptance.sh: the real program on Xvfb
# against qlx4200-sim through the real libserialport, on the USB port that
# tests/e2e/usb_port_stage.sh presents in a private mount namespace (needs root). The unplug
# hangs up the simulator's terminal and takes /dev/ttyACM0 and its /sys entry away; the plug-in
# binds a new simulator's terminal there, with another serial number and USB address. The page
# is seen by screenshots taken in a loop, so each figure carries up to one screenshot's time
# (about 0.1 to 0.3 s). Figures only: nothing fails on them.
set -euo pipefail

build=${1:-build/default}
runs=${2:-5}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The acceptance script takes the CLI too (its history scenario reads the tool's history back).
cmake --build "$build" --target qlx4200-toolkit qlx4200-sim modem_line_shim qlx4200-cli >/dev/null

unplugged=()
read_done=()
home_shown=()
for run in $(seq "$runs"); do
    # A run whose stage did not come up (exit 77: the display or the window manager did not
    # start, as on a loaded machine) is no figure: it is run again, three times at most.
    for attempt in 1 2 3; do
        status=0
        QLX_GUI_SCENARIOS=follows_the_board_unplugged_and_the_next_plugged_in \
            bash "$root/tests/gui/run_gui_acceptance.sh" "$build/src/app/qlx4200-toolkit" \
            "$build/src/sim/qlx4200-sim" "$build/tests/e2e/libmodem_line_shim.so" \
            "$scratch/run" "$build/src/cli/qlx4200-cli" >"$scratch/out" 2>&1 || status=$?
        ((status == 77 && attempt < 3)) || break
        echo "run $run: $(tail -n 1 "$scratch/out"); again"
    done
    ((status == 0)) || {
        cat "$scratch/out" >&2
        exit 1
    }
    unplugged+=("$(sed -n 's/^unplug -> connection-failure page: \([0-9]*\) ms$/\1/p' "$scratch/out")")
    read_done+=("$(sed -n "s/^plug -> the new board's configuration read: \([0-9]*\) ms$/\1/p" "$scratch/out")")
    home_shown+=("$(sed -n "s/^plug -> home page with the new board's values: \([0-9]*\) ms$/\1/p" "$scratch/out")")
    echo "run $run: unplug -> failure page ${unplugged[-1]} ms, plug -> read ${read_done[-1]} ms," \
        "plug -> home page ${home_shown[-1]} ms"
done

# "median slowest" of the numbers given.
summary() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "median %d ms, slowest %d ms\n", m, v[NR] }'; }

echo "Unplug -> connection-failure page shown: $(summary "${unplugged[@]}")"
echo "Plug -> the new board's configuration read (last frame): $(summary "${read_done[@]}")"
echo "Plug -> home page with the new board's values shown: $(summary "${home_shown[@]}")"
