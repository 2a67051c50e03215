#!/usr/bin/env bash
# Times the whole process of qlx4200-cli's commands that draw nothing against a QtCore-only
# program (a QCoreApplication that starts and exits, built here with the same compiler), and
# counts the shared libraries each one initialises (glibc's LD_DEBUG=libs).
#   scripts/measure_cli_start.sh [build-dir] [runs]     (default build/default, 201 runs)
# The runs of the programs alternate, so a change in the machine's load falls on all of them;
# figures are the median and the fastest run in milliseconds, after one warm-up run. Figures
# only: nothing fails on them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
runs=${2:-201}
cli=$build/src/cli/qlx4200-cli
[[ -x $cli ]] || { echo "no $cli: build the qlx4200-cli target first" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The history and Qt's messages stay in the scratch folder.
export XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config

cat >"$scratch/qtcore_start.cpp" <<'CPP'
#include <QCoreApplication>
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    return 0;
}
CPP
# shellcheck disable=SC2046 # the flags are several words
"${CXX:-c++}" -O2 -fPIC -std=c++20 "$scratch/qtcore_start.cpp" -o "$scratch/qtcore-start" \
    $(pkg-config --cflags --libs Qt6Core)

commands=("$scratch/qtcore-start" "$cli --version" "$cli --sim read" "$cli --sim -q read")
names=("QtCore-only program (reference)" "qlx4200-cli --version" "qlx4200-cli --sim read"
    "qlx4200-cli --sim -q read")

declare -a samples
for i in "${!commands[@]}"; do
    ${commands[$i]} >/dev/null 2>&1 # warm-up
    samples[i]=""
done
for _ in $(seq "$runs"); do
    for i in "${!commands[@]}"; do
        start=$EPOCHREALTIME
        ${commands[$i]} >/dev/null 2>&1
        end=$EPOCHREALTIME
        samples[i]+="$start:$end "
    done
done

# "median fastest" in milliseconds of a list of start:end times in seconds.
summary() { tr ' ' '\n' | sed '/^$/d' | awk -F: '{ printf "%.3f\n", ($2 - $1) * 1000 }' | sort -n | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f %.2f\n", m, v[1] }'; }

echo "== machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $runs runs each"
printf '%-42s %8s %8s %7s %10s\n' "milliseconds" "median" "fastest" "ratio" "libraries"
reference=""
for i in "${!commands[@]}"; do
    read -r median fastest < <(summary <<<"${samples[i]}")
    reference=${reference:-$median}
    # shellcheck disable=SC2086 # the command line is several words
    libraries=$(LD_DEBUG=libs ${commands[$i]} 2>&1 >/dev/null | grep -c 'calling init:' || true)
    printf '%-42s %8s %8s %7s %10s\n' "${names[$i]}" "$median" "$fastest" \
        "$(awk -v m="$median" -v r="$reference" 'BEGIN { printf "x%.2f", m / r }')" "$libraries"
done
# report draws, so it loads Qt Gui through its module: counted, not timed among the others (its
# runs would leave the caches cold for the next program's).
libraries=$(LD_DEBUG=libs "$cli" --sim report --pdf "$scratch/placa.pdf" 2>&1 >/dev/null |
    grep -c 'calling init:' || true)
printf '%-42s %8s %8s %7s %10s\n' "qlx4200-cli --sim report --pdf (draws)" "" "" "" "$libraries"
