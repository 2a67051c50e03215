#!/usr/bin/env bash
# The history at plant scale: fills local histories of the sizes given in the real schema and
# prints one line per row of the README's table, each figure a median of runs:
#   - the sender with N entries waiting: entries a second, beside psql's COPY of the same rows;
#   - forwarding one write once N are already on the server;
#   - qlx4200-cli history --json and --csv: time and peak memory, beside sqlite3's own output;
#   - the history box opened on N entries with a server set: the event loop's longest stall;
#   - qlx4200-cli history --serial S, beside sqlite3's query of the same rows;
#   - qlx4200-cli read, the whole process, beside a program linking QtCore only;
#   - the desktop tool's home page after the first-connection wait, and its peak memory while
#     polling beside a bare Qt window (scripts/measure_performance.sh).
# The rows with a server start a throwaway PostgreSQL server of their own, as
# tests/throwaway_postgres.h does: initdb and pg_ctl as the postgres user (needs root), on a free
# port of 127.0.0.1, everything in a temporary folder removed at the end.
#   scripts/measure_history_scale.sh [build-dir] [entries...]
#   (defaults: build-bench, 100000 1000000; QLX_SCALE_RUNS runs a figure, 5 unless set;
#    QLX_SCALE_POLL_SECONDS the tool polls for its memory figure, 20 unless set)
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
poll_seconds=${QLX_SCALE_POLL_SECONDS:-20}

# The programs each row runs, as the bench folder names them.
fill_target=history_fill                   # history_fill <path> <entries>
sender_target=history_sender_benchmark     # <local file> <server URL>: "entries/s N", "one write MS"
box_target=history_box_stall_benchmark     # <entries> <runs> <file>: lines "stall: ..."
qtcore_target=qtcore_start_probe           # a QtCore-only program's start and exit

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQLX_BUILD_BENCHMARKS=ON \
        >/dev/null
fi
build=$(cd "$build" && pwd)
# Each target that this tree has; the others' rows say they are missing.
has_target() { cmake --build "$build" --target help 2>/dev/null | grep -q "^$1:"; }
targets=(qlx4200-cli)
for target in "$fill_target" "$sender_target" "$box_target" "$qtcore_target"; do
    has_target "$target" && targets+=("$target")
done
cmake --build "$build" --target "${targets[@]}" >/dev/null
cli=$build/src/cli/qlx4200-cli
program() { echo "$build/bench/$1"; }
built() { [[ -x $(program "$1") ]]; }

work=$(mktemp -d)
version=$(find /usr/lib/postgresql -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | sort -n | tail -n 1)
server_bin=/usr/lib/postgresql/${version:-none}/bin
cleanup() {
    if [[ -n $server_bin && -f $work/server/data/postmaster.pid ]]; then
        runuser -u postgres -- "$server_bin/pg_ctl" -D "$work/server/data" -m immediate stop \
            >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# "median" of a column of numbers.
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One line of the table.
row() { printf '%-64s %s\n' "$1" "$2"; }
missing() { row "$1" "(no $2 in this build)"; }

# Median wall milliseconds and median peak resident KiB of `runs` runs of a command line that must
# succeed, after one warm-up run: "ms kib".
time_and_peak() {
    local ms=() kib=() start end
    "$@" >/dev/null 2>&1 || true
    for _ in $(seq "$runs"); do
        start=$(date +%s%N)
        /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>"$work/run.err" || {
            cat "$work/run.err" >&2
            return 1
        }
        end=$(date +%s%N)
        ms+=("$(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e6 }')")
        kib+=("$(tail -n 1 "$work/peak")")
    done
    echo "$(printf '%s\n' "${ms[@]}" | median) $(printf '%s\n' "${kib[@]}" | median)"
}

# A throwaway server on `port`.
start_server() {
    [[ -x $server_bin/pg_ctl && $EUID == 0 ]] || return 1
    mkdir -p "$work/server/socket"
    chown -R postgres:postgres "$work/server"
    chmod 755 "$work"
    runuser -u postgres -- "$server_bin/initdb" -D "$work/server/data" -U postgres \
        --auth=trust >"$work/server/initdb.log" 2>&1 || return 1
    runuser -u postgres -- "$server_bin/pg_ctl" -D "$work/server/data" -l "$work/server/log" -w \
        -o "-p $port -k $work/server/socket -c listen_addresses=127.0.0.1 -c fsync=on" \
        start >/dev/null 2>&1 || return 1
    runuser -u postgres -- "$server_bin/createdb" -h 127.0.0.1 -p "$port" -U postgres historico
}


echo "== machine: $(nproc) cores to run on ($(nproc --all) in all), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== medians of $runs runs; histories of ${sizes[*]} entries"

server_url=""
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
if start_server; then
    server_url=postgresql://postgres@127.0.0.1:$port/historico
    echo "== throwaway PostgreSQL server: $server_url"
else
    echo "== no throwaway PostgreSQL server could be started (root and the postgresql package):" \
        "the server rows are left out"
fi
psql_server() {
    PGOPTIONS='-c client_min_messages=warning' psql -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" \
        -U postgres -d historico "$@"
}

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

    # The sender and COPY.
    if [[ -z $server_url ]]; then
        row "sender, $entries waiting" "(no server)"
    elif built "$sender_target"; then
        "$(program "$sender_target")" "$database" "$server_url" | sed 's/^/  sender: /'
    else
        missing "sender, $entries waiting (entries/s)" "$sender_target"
    fi
    if [[ -n $server_url ]]; then
        # COPY of the same rows into tables of the same columns: the server's own floor.
        for table in history_writes history_entries; do
            columns=$(sqlite3 "$database" "SELECT group_concat(name || ' text', ', ') FROM pragma_table_info('$table')")
            psql_server -c "DROP TABLE IF EXISTS copy_$table; CREATE TABLE copy_$table ($columns)" >/dev/null
            sqlite3 -csv "$database" "SELECT * FROM $table" >"$work/$table.csv"
        done
        copy_start=$(date +%s%N)
        for table in history_writes history_entries; do
            psql_server -c "\\copy copy_$table FROM '$work/$table.csv' WITH (FORMAT csv)" >/dev/null
        done
        copy_ms=$(( ($(date +%s%N) - copy_start) / 1000000 ))
        field_entries=$(sqlite3 "$database" "SELECT count(*) FROM history_entries")
        row "psql COPY of the same writes and field entries (one run)" \
            "$copy_ms ms, $(awk -v n="$field_entries" -v ms="$copy_ms" 'BEGIN { printf "%.0f", n / (ms / 1000) }') entries/s"
    fi

    # The exports.
    for format in json csv; do
        read -r ms kib < <(time_and_peak "${cli_here[@]}" history "--$format")
        read -r sqlite_ms sqlite_kib < <(time_and_peak sqlite3 "-$format" "$database" \
            "SELECT * FROM history_writes w JOIN history_entries e ON e.write_uuid = w.uuid ORDER BY w.written_at, e.position")
        row "history --$format" "$ms ms, peak $((kib / 1024)) MiB (sqlite3 -$format: $sqlite_ms ms, $((sqlite_kib / 1024)) MiB)"
    done

    # One board's entries.
    serial=$(sqlite3 "$database" "SELECT serial_number FROM history_writes LIMIT 1")
    read -r ms kib < <(time_and_peak "${cli_here[@]}" history --serial "$serial")
    read -r sqlite_ms _ < <(time_and_peak sqlite3 "$database" \
        "SELECT * FROM history_writes w JOIN history_entries e ON e.write_uuid = w.uuid WHERE w.serial_number = '$serial' ORDER BY w.written_at, e.position")
    row "history --serial $serial" "$ms ms, peak $((kib / 1024)) MiB (sqlite3: $sqlite_ms ms)"

    # The history box.
    if built "$box_target"; then
        QT_QPA_PLATFORM=offscreen "$(program "$box_target")" "$entries" "$runs" \
            "$work/box-$entries.sqlite" 2>/dev/null | grep -a '^stall:' | sed 's/^stall: /  history box: /'
    else
        missing "history box opened, server set (longest stall)" "$box_target"
    fi
done

# The read, whole process, beside a QtCore-only program (no history involved).
echo
echo "-- without a history"
if built "$qtcore_target"; then
    read -r qtcore_ms qtcore_kib < <(time_and_peak "$(program "$qtcore_target")")
    row "a QtCore-only program, start to exit" "$qtcore_ms ms, peak $((qtcore_kib / 1024)) MiB"
else
    missing "a QtCore-only program, start to exit" "$qtcore_target"
fi
# Its rows: milliseconds, median and fastest.
bash "$root/scripts/measure_cli_read.sh" "$build" "$runs" 2>&1 | grep -a -E '^(milliseconds|qlx4200-cli)' |
    sed 's/^/  /' || row "qlx4200-cli read" "(scripts/measure_cli_read.sh gave no figure)"

# The desktop tool: the home page after the wait, and memory beside the bare window.
bash "$root/scripts/measure_performance.sh" "$build" "$poll_seconds" "$runs" >"$work/performance" 2>&1 || {
    cat "$work/performance" >&2
    exit 1
}
grep -aE "first painted window|bare Qt window|home page|peak|over the bare" "$work/performance" |
    sed 's/^/  /'
