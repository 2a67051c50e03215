#!/usr/bin/env bash
# The history at plant scale: fills local histories of the sizes given in the real schema
# (bench/history_fill) and prints the figures of each row of the README's table, each a median of
# runs:
#   - qlx4200-cli history --json and --csv: time and peak memory, beside sqlite3's own output;
#   - qlx4200-cli history --serial S, beside sqlite3's query of the same rows;
#   - the history box opened on N entries, local only and with a server set: the event loop's
#     longest stall (bench/history_box_stall_benchmark);
#   - the sender with 10000 and 100000 entries waiting, beside the server's COPY of the same
#     rows, and forwarding one write once 1000000 are sent, beside the same command without a
#     server (bench/history_sender_probe: its own sizes, its own throwaway PostgreSQL server as
#     tests/throwaway_postgres.h starts it, so it needs root and the postgresql package);
#   - qlx4200-cli read, the whole process, beside a QtCore-only program
#     (scripts/measure_cli_start.sh);
#   - the desktop tool's home page after the first-connection wait, and its peak memory while
#     polling beside a bare Qt window (scripts/measure_performance.sh).
#   scripts/measure_history_scale.sh [build-dir] [entries...]
#   (defaults: build-bench, 100000 1000000; QLX_SCALE_RUNS runs a figure, 5 unless set;
#    QLX_SCALE_START_RUNS runs of each program's start, 101 unless set: a start is a few
#    milliseconds, so a few runs say little; QLX_SCALE_POLL_SECONDS the tool polls for its memory
#    figure, 20 unless set; QLX_SCALE_RUN_LIMIT the seconds one timed run may take, 600 unless set)
# The README's figures pin it to two cores: taskset -c 0,1 scripts/measure_history_scale.sh ...
# A row whose program is not in the build says so and the others go on. Figures only: nothing
# fails on them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
shift || true
sizes=("$@")
((${#sizes[@]} > 0)) || sizes=(100000 1000000)
runs=${QLX_SCALE_RUNS:-5}
start_runs=${QLX_SCALE_START_RUNS:-101}
poll_seconds=${QLX_SCALE_POLL_SECONDS:-20}
run_limit=${QLX_SCALE_RUN_LIMIT:-600}

# The programs each row runs, as the bench folder names them.
fill_target=history_fill                # <path> <entries>
sender_target=history_sender_probe      # <runs>: "sender N: ...", "copy N: ...", "one write, ..."
box_target=history_box_stall_benchmark  # <entries> <runs> <file>: lines "stall: ..."

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQLX_BUILD_BENCHMARKS=ON \
        >/dev/null
fi
build=$(cd "$build" && pwd)
# Each target that this tree has; the others' rows say they are missing.
has_target() { cmake --build "$build" --target help 2>/dev/null | grep -q "^$1:"; }
targets=(qlx4200-cli)
for target in "$fill_target" "$sender_target" "$box_target"; do
    has_target "$target" && targets+=("$target")
done
cmake --build "$build" --target "${targets[@]}" >/dev/null
cli=$build/src/cli/qlx4200-cli
program() { echo "$build/bench/$1"; }
built() { [[ -x $(program "$1") ]]; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "median" of a column of numbers.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One line of the table.
row() { printf '%-64s %s\n' "$1" "$2"; }
missing() { row "$1" "(no $2 in this build)"; }
# KiB as MiB, a failed run's figure as it is.
mib() { if [[ $1 =~ ^[0-9]+$ ]]; then echo $(($1 / 1024)); else echo "$1"; fi; }

# Median wall milliseconds and median peak resident KiB of `runs` runs of a command line that must
# succeed within run_limit seconds, after one warm-up run: "ms kib", or "failed failed".
time_and_peak() {
    local ms=() kib=() start end
    timeout "$run_limit" "$@" >/dev/null 2>&1 || true
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        timeout "$run_limit" /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>"$work/run.err" || {
            cat "$work/run.err" >&2
            echo "failed failed"
            return 0
        }
        end=$(date +%s%N)
        ms+=("$(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e6 }')")
        kib+=("$(tail -n 1 "$work/peak")")
    done
    echo "$(printf '%s\n' "${ms[@]}" | median) $(printf '%s\n' "${kib[@]}" | median)"
}

echo "== machine: $(nproc) cores to run on ($(nproc --all) in all), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== medians of $runs runs; histories of ${sizes[*]} entries"

for entries in "${sizes[@]}"; do
    echo
    echo "-- $entries entries"
    data=$work/data-$entries
    database=$data/qlx4200-toolkit/historico.sqlite
    mkdir -p "$(dirname "$database")"
    # qlx4200-cli where it finds this history and nothing else of the user's.
    cli_here=(env -u QLX4200_HISTORY XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$work/config" "$cli")
    if ! built "$fill_target"; then
        missing "filling the history" "$fill_target"
        continue
    fi
    fill_start=$(date +%s%N)
    "$(program "$fill_target")" "$database" "$entries" >/dev/null
    row "history filled (one run)" \
        "$(( ($(date +%s%N) - fill_start) / 1000000 )) ms, $(du -m "$database" | cut -f1) MB, $(sqlite3 "$database" \
            "SELECT (SELECT count(*) FROM history_writes) || ' writes, ' || (SELECT count(*) FROM history_entries) || ' field entries'")"

    # The exports.
    for format in json csv; do
        read -r ms kib < <(time_and_peak "${cli_here[@]}" history "--$format")
        read -r sqlite_ms sqlite_kib < <(time_and_peak sqlite3 "-$format" "$database" \
            "SELECT * FROM history_writes w JOIN history_entries e ON e.write_uuid = w.uuid ORDER BY w.written_at, e.position")
        row "history --$format" "$ms ms, peak $(mib "$kib") MiB (sqlite3 -$format: $sqlite_ms ms, $(mib "$sqlite_kib") MiB)"
    done

    # One board's entries.
    serial=$(sqlite3 "$database" "SELECT serial_number FROM history_writes LIMIT 1")
    read -r ms kib < <(time_and_peak "${cli_here[@]}" history --serial "$serial")
    read -r sqlite_ms _ < <(time_and_peak sqlite3 "$database" \
        "SELECT * FROM history_writes w JOIN history_entries e ON e.write_uuid = w.uuid WHERE w.serial_number = '$serial' ORDER BY w.written_at, e.position")
    row "history --serial $serial" "$ms ms, peak $(mib "$kib") MiB (sqlite3: $sqlite_ms ms)"

    # The history box.
    if built "$box_target"; then
        QT_QPA_PLATFORM=offscreen "$(program "$box_target")" "$entries" "$runs" \
            "$work/box-$entries.sqlite" 2>/dev/null | grep -a '^stall:' | sed 's/^stall: /  history box: /' ||
            row "history box" "(the benchmark failed)"
    else
        missing "history box opened, server set (longest stall)" "$box_target"
    fi
done

# The sender and the server's COPY, and one write with a million entries sent.
echo
echo "-- the sender (its own sizes and throwaway server)"
if built "$sender_target"; then
    "$(program "$sender_target")" "$runs" 2>&1 >/dev/null | sed 's/^/  /' ||
        row "sender" "(the probe failed)"
else
    missing "sender, entries waiting (entries/s)" "$sender_target"
fi

# The read, whole process, beside a QtCore-only program (no history involved).
echo
echo "-- without a history: the whole process, beside a QtCore-only program"
bash "$root/scripts/measure_cli_start.sh" "$build" "$start_runs" | sed 's/^/  /' ||
    row "qlx4200-cli read" "(scripts/measure_cli_start.sh failed)"

# The desktop tool: the home page after the wait, and memory beside the bare window.
echo
echo "-- the desktop tool"
bash "$root/scripts/measure_performance.sh" "$build" "$poll_seconds" "$runs" >"$work/performance" 2>&1 || {
    cat "$work/performance" >&2
    exit 1
}
grep -aE "first painted window|bare Qt window|home page|peak|over the bare" "$work/performance" |
    sed 's/^/  /'
