#!/usr/bin/env bash
# Measures the toolkit against the simulated board (demo mode) under Xvfb:
#   - start-up: process start to the first painted window, and to the painted home page
#     (also shown less the 500 ms wait before the first connection, and less the first paint and
#     that wait: the wait begins once the start-up screen is painted), median of several runs,
#     beside bench/bare_window's first paint (an empty Qt window, Fusion style) measured the same
#     way: what the process start costs before the tool does anything of its own;
#   - peak resident memory (VmHWM) and CPU time of `qlx4200-toolkit --demo` while it polls, and
#     the peak of bench/bare_window over the same time on the same display, with the mappings
#     that make the difference (from /proc/PID/smaps);
#   - the hot paths and one polling tick (Google Benchmark);
#   - the longest stall of the user-interface event loop while a connect to a silent board and a
#     save with an unanswered command wait (bench/ui_stall_benchmark; reply timeout
#     QLX_STALL_TIMEOUT_MS, 500 ms unless set; the program itself uses 5000 ms).
# Figures only: the goals are printed beside them, nothing fails on them.
#   scripts/measure_performance.sh [build-dir] [polling-seconds] [start-up runs]
# The README's figures pin everything to two cores, as on the 2-core machine they were first taken
# on: taskset -c 0,1 scripts/measure_performance.sh build-bench 60 7
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
polling_seconds=${2:-60}
startup_runs=${3:-7}
first_connection_wait_ms=500

if [[ ! -f $build/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQLX_BUILD_BENCHMARKS=ON \
        >/dev/null
fi
cmake --build "$build" --target qlx4200-toolkit startup_probe bare_window qlx_benchmarks \
    ui_stall_benchmark >/dev/null
toolkit=$build/src/app/qlx4200-toolkit
probe=$build/bench/startup_probe
bare_window=$build/bench/bare_window
benchmarks=$build/bench/qlx_benchmarks
stall_benchmark=$build/bench/ui_stall_benchmark
stall_timeout_ms=${QLX_STALL_TIMEOUT_MS:-500}

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
bare_pid=""
cleanup() {
    if [[ -n $app_pid ]]; then kill "$app_pid" 2>/dev/null || true; fi
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    if [[ -n $bare_pid ]]; then kill "$bare_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the first number without a lock file.
display_number=90
while [[ -e /tmp/.X${display_number}-lock ]]; do
    display_number=$((display_number + 1))
done
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number" QT_QPA_PLATFORM=xcb
for _ in $(seq 50); do
    xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "== machine: $(nproc) cores to run on ($(nproc --all) in all), $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"

# --- Start-up, from inside the application (the first run warms the font and file caches) ---
for run in $(seq 0 "$startup_runs"); do
    QLX_LAUNCH_NS=$(date +%s%N) "$probe" >"$work/probe.log" 2>&1 || {
        cat "$work/probe.log" >&2
        exit 1
    }
    ((run == 0)) && continue
    grep -a '^startup: first-paint' "$work/probe.log" | awk '{ print $3 }' >>"$work/first_paint"
    grep -a '^startup: home-page-painted' "$work/probe.log" | awk '{ print $3 }' >>"$work/home"
done
# The bare Qt window, the same number of times (after its own warm-up run).
for run in $(seq 0 "$startup_runs"); do
    QLX_LAUNCH_NS=$(date +%s%N) "$bare_window" >"$work/bare.log" 2>&1 || {
        cat "$work/bare.log" >&2
        exit 1
    }
    ((run == 0)) && continue
    grep -a '^bare-window: first-paint' "$work/bare.log" | awk '{ print $3 }' >>"$work/bare_paint"
done
first_paint=$(median <"$work/first_paint")
bare_first_paint=$(median <"$work/bare_paint")
home=$(median <"$work/home")
home_after_wait=$(awk -v h="$home" -v w="$first_connection_wait_ms" 'BEGIN { printf "%.1f", h - w }')
home_after_paint_and_wait=$(awk -v h="$home" -v f="$first_paint" -v w="$first_connection_wait_ms" \
    'BEGIN { printf "%.1f", h - f - w }')

# --- The real program in demo mode: window mapped, then memory and CPU while polling ---
launch_ns=$(date +%s%N)
# Its own data folder: no recording journal of the user's is offered at the start.
XDG_DATA_HOME="$work/data" "$toolkit" --demo >"$work/toolkit.log" 2>&1 &
app_pid=$!
mapped_ms=""
window_title=""
for _ in $(seq 2000); do
    # Qt may append the application's display name to the title, so match its start only.
    window_id=$(xwininfo -root -tree 2>/dev/null | awk '/"QLX-4200 Toolkit V1\.2\.3/ { print $1; exit }')
    if [[ -n $window_id ]] && xwininfo -id "$window_id" 2>/dev/null | grep -q 'IsViewable'; then
        mapped_ms=$(( ($(date +%s%N) - launch_ns) / 1000000 ))
        window_title=$(xwininfo -id "$window_id" | sed -n 's/^xwininfo: Window id: [^ ]* //p')
        break
    fi
    sleep 0.005
done
# The bare window beside it, for as long as the tool polls.
"$bare_window" $((polling_seconds + 60)) >"$work/bare_window.log" 2>&1 &
bare_pid=$!
# Polling has begun once the live-value command shows up on the console.
for _ in $(seq 300); do
    grep -aq 'command: (i)' "$work/toolkit.log" && break
    sleep 0.1
done
grep -aq 'command: (i)' "$work/toolkit.log" || {
    echo "the demo never started polling" >&2
    exit 1
}
sleep 3  # let the first ticks settle
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
cpu_before=$(cpu_ticks)
polls_before=$(grep -ac 'command: (i)' "$work/toolkit.log")
sleep "$polling_seconds"
cpu_after=$(cpu_ticks)
polls_after=$(grep -ac 'command: (i)' "$work/toolkit.log")
peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status")
resident_kib=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
bare_peak_kib=$(awk '/^VmHWM:/ { print $2 }' "/proc/$bare_pid/status")
# Resident KiB per mapped file (anonymous mappings as "[anonymous]").
resident_by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anonymous]" }
         /^Rss:/ { kib[name] += $2 }
         END { for (n in kib) print n, kib[n] }' "/proc/$1/smaps" | sort
}
resident_by_mapping "$app_pid" >"$work/app_mappings"
resident_by_mapping "$bare_pid" >"$work/bare_mappings"
kill "$app_pid" "$bare_pid"
wait "$app_pid" 2>/dev/null || true
wait "$bare_pid" 2>/dev/null || true
app_pid=""
bare_pid=""
memory_ratio=$(awk -v a="$peak_kib" -v b="$bare_peak_kib" 'BEGIN { printf "%.2f", a / b }')
cpu_percent=$(awk -v a="$cpu_before" -v b="$cpu_after" -v hz="$ticks_per_second" -v s="$polling_seconds" \
    'BEGIN { printf "%.2f", (b - a) / hz / s * 100 }')

# --- Hot paths ---
"$benchmarks" --benchmark_min_time=1 >"$work/bench.txt" 2>&1
tick_us=$(awk '$1 == "BM_PollingTick" { print $4 }' "$work/bench.txt")

cat <<EOF

== start-up (median of $startup_runs runs of $probe, launch to painted frame)
first painted window                        ${first_paint} ms      (goal <= 150 ms)
bare Qt window's first paint ($bare_window)  ${bare_first_paint} ms
home page painted                           ${home} ms
home page, less the ${first_connection_wait_ms} ms wait                ${home_after_wait} ms      (goal <= 100 ms; includes the start to the first paint)
home page after the wait (less the first paint and the wait) ${home_after_paint_and_wait} ms
window mapped (xwininfo, qlx4200-toolkit)   ${mapped_ms:-?} ms
window title on X11                         ${window_title:-?}

== qlx4200-toolkit --demo, ${polling_seconds} s of polling ($((polls_after - polls_before)) live-value commands)
peak resident memory (VmHWM)                $((peak_kib / 1024)) MiB (${peak_kib} KiB)   (goal <= 60 MB)
resident memory at the end (VmRSS)          $((resident_kib / 1024)) MiB
bare Qt window's peak, same time (VmHWM)    $((bare_peak_kib / 1024)) MiB (${bare_peak_kib} KiB)
the tool's peak over the bare window's      ${memory_ratio} x   (goal <= 1.3)
CPU while polling                           ${cpu_percent} % of a core   (goal <= 1 %)
resident KiB the tool holds beyond the bare window, largest first (mapping: tool bare difference)
$(join -a 1 -e 0 -o 0,1.2,2.2 "$work/app_mappings" "$work/bare_mappings" |
    awk '{ printf "  %-60s %6d %6d %6d\n", $1, $2, $3, $2 - $3 }' | sort -k4,4nr | head -n 16)

== hot paths ($benchmarks --benchmark_min_time=1)
EOF
grep -E '^(BM_|Benchmark|-)' "$work/bench.txt"
echo "one polling tick: ${tick_us} us CPU   (goal <= 2 ms)"

# --- Event-loop stalls while serial reads wait (offscreen; the reads really wait) ---
echo
echo "== user-interface stalls ($stall_benchmark $stall_timeout_ms; goal: none above 50 ms)"
QT_QPA_PLATFORM=offscreen "$stall_benchmark" "$stall_timeout_ms" 2>/dev/null | grep -a '^stall:' | sed 's/^stall: //'
