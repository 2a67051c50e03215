#!/usr/bin/env bash
# Times `qlx4200-cli read` and a whole profile's `write --profile` against qlx4200-sim on a
# pseudo-terminal, beside the wire's own floor.
#   scripts/measure_cli_read.sh [build-dir] [runs]
# libserialport opens only ports it finds as ttys in /sys, so the pseudo-terminal is presented as
# the USB port /dev/ttyACM0 by tests/e2e/run_e2e.sh, in a private mount namespace (needs root;
# nothing on the machine changes). The programs timed are built with the modem-line shim that a
# pseudo-terminal needs (tests/e2e); their code is otherwise the installed program's:
#   - qlx4200-cli-pty read: the whole program, process start to exit;
#   - bench/cli_read_probe: the same read repeated inside one process, without the start;
#   - bench/cli_profile_probe: write --profile of a profile that differs in every field (the
#     connection's read, 8 writes, the verifying read of 8 fields), inside one process.
# Figures are the median and the fastest of `runs` runs after one warm-up run; the fastest is the
# one other work on the machine disturbs least. Figures only: nothing fails on them.
set -euo pipefail

# "median fastest" of a column of numbers.
summary() { sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f %.2f\n", m, v[1] }'; }

# Median and fastest milliseconds of `runs` runs of a whole command line, which must succeed.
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
    printf '%s\n' "${samples[@]}" | summary
}

# A measure, its median and its fastest run.
row() { printf '%-62s %8s %8s\n' "$1" "$2" "${3:-}"; }

# Inside the namespace that run_e2e.sh makes, where the board is /dev/ttyACM0: two lines.
if [[ ${1:-} == --inside ]]; then
    cli=$2 probe=$3 runs=$4 profile_probe=$5
    scratch=$(mktemp -d)
    time_runs "$runs" "$cli" read
    { "$probe" "$runs" >/dev/null; } 2>&1 # its figures come on standard error
    { "$profile_probe" "$runs" >/dev/null; } 2>&1
    rm -rf "$scratch"
    exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${2:-51}
if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQLX_BUILD_BENCHMARKS=ON \
        >/dev/null
fi
build=$(cd "$build" && pwd)
cmake --build "$build" --target qlx4200-sim qlx4200-cli-pty cli_read_probe cli_profile_probe \
    >/dev/null
cli=$build/tests/e2e/qlx4200-cli-pty
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $runs runs each"
row "milliseconds" "median" "fastest"
# shellcheck disable=SC2046 # two words: median and fastest
row "qlx4200-cli --version (process start and exit alone)" $(time_runs "$runs" "$cli" --version)
# shellcheck disable=SC2046
row "qlx4200-cli --sim read (in-process simulated board)" $(time_runs "$runs" "$cli" --sim read)
status=0
pty_output=$(bash "$root/tests/e2e/run_e2e.sh" "$build/src/sim/qlx4200-sim" "$0" \
    "$scratch/namespace" --inside "$cli" "$build/bench/cli_read_probe" "$runs" \
    "$build/bench/cli_profile_probe") || status=$?
if ((status == 0)); then
    # shellcheck disable=SC2046
    row "qlx4200-cli read, qlx4200-sim on a pty as /dev/ttyACM0" $(tail -n 5 <<<"$pty_output" | head -n 1)
    # shellcheck disable=SC2046
    row "  the read alone, inside one process (cli_read_probe)" $(tail -n 4 <<<"$pty_output" | head -n 1)
    # shellcheck disable=SC2046
    row "write --profile, all 8 fields, inside one process" $(tail -n 3 <<<"$pty_output" | head -n 1)
    read -r goal goal_bytes < <(tail -n 2 <<<"$pty_output" | head -n 1)
    read -r sent sent_bytes < <(tail -n 1 <<<"$pty_output")
    row "  wire floor: its writes and one configuration read ($goal_bytes bytes)" "$goal"
    row "  wire floor: every byte it sends and receives ($sent_bytes bytes)" "$sent"
elif ((status == 77)); then
    echo "the read on the pseudo-terminal: skipped ($pty_output)"
else
    echo "$pty_output" >&2
    exit "$status"
fi

# The read is 11 commands of 3 bytes each, answered with 4+4+11+11+11+4+28+5+17+8+8 bytes; 8N1
# puts ten bits on the line per byte.
bytes=$((11 * 3 + 4 + 4 + 11 + 11 + 11 + 4 + 28 + 5 + 17 + 8 + 8))
row "wire floor: $bytes bytes at 115200 baud, 8N1" \
    "$(awk -v b=$bytes 'BEGIN { printf "%.2f", b * 10 / 115200 * 1000 }')"
