#!/usr/bin/env bash
# Times `qlx4200-cli read` against qlx4200-sim on a pseudo-terminal, beside the wire's own floor.
#   scripts/measure_cli_read.sh [build-dir] [runs]
# libserialport opens only ports it finds as ttys in /sys, so the pseudo-terminal is presented as
# the USB port /dev/ttyACM0 by tests/e2e/run_e2e.sh, in a private mount namespace (needs root;
# nothing on the machine changes). The program timed is qlx4200-cli built with the modem-line
# shim a pseudo-terminal needs (tests/e2e); its code is otherwise the installed program's.
# Each figure is the median wall time of whole runs (process start to exit) over `runs` runs,
# after one warm-up run. Figures only: nothing fails on them.
set -euo pipefail

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median milliseconds of `runs` runs of a command line, which must succeed.
time_runs() {
    local runs=$1 samples=() start end
    shift
    "$@" >/dev/null 2>&1 # warm-up
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        "$@" >/dev/null 2>"$scratch/run.err" || {
            cat "$scratch/run.err" >&2
            exit 1
        }
        end=$(date +%s%N)
        samples+=("$(awk -v ns=$((end - start)) 'BEGIN { printf "%.2f", ns / 1e6 }')")
    done
    printf '%s\n' "${samples[@]}" | median
}

row() { printf '%-62s %8s ms\n' "$1" "$2"; }

# Inside the namespace that run_e2e.sh makes: the board is on /dev/ttyACM0.
if [[ ${1:-} == --inside ]]; then
    scratch=$(mktemp -d)
    time_runs "$3" "$2" read
    rm -rf "$scratch"
    exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
runs=${2:-21}
cmake --build "$build" --target qlx4200-sim qlx4200-cli-pty >/dev/null
sim=$build/src/sim/qlx4200-sim
cli=$build/tests/e2e/qlx4200-cli-pty
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), median of $runs runs each"
start_ms=$(time_runs "$runs" "$cli" --version)
row "qlx4200-cli --version (process start and exit)" "$start_ms"
row "qlx4200-cli --sim read (in-process simulated board)" "$(time_runs "$runs" "$cli" --sim read)"
status=0
pty_output=$(bash "$root/tests/e2e/run_e2e.sh" "$sim" "$0" "$scratch/namespace" --inside "$cli" \
    "$runs") || status=$?
if ((status == 0)); then
    pty_ms=$(tail -n 1 <<<"$pty_output")
    row "qlx4200-cli read (qlx4200-sim on a pty as /dev/ttyACM0)" "$pty_ms"
    row "  of which beyond process start (the 11 commands)" \
        "$(awk -v a="$pty_ms" -v b="$start_ms" 'BEGIN { printf "%.2f", a - b }')"
elif ((status == 77)); then
    echo "qlx4200-cli read on the pty: skipped ($pty_output)"
else
    echo "$pty_output" >&2
    exit "$status"
fi

# The read is 11 commands of 3 bytes each, answered with 4+4+11+11+11+4+28+5+17+8+8 bytes; 8N1
# puts ten bits on the line per byte.
bytes=$((11 * 3 + 4 + 4 + 11 + 11 + 11 + 4 + 28 + 5 + 17 + 8 + 8))
row "wire floor: $bytes bytes at 115200 baud, 8N1" "$(awk -v b=$bytes 'BEGIN { printf "%.2f", b * 10 / 115200 * 1000 }')"
