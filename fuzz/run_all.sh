#!/usr/bin/env bash
# Runs every libFuzzer target for a bounded time; fails when any target finds a crash.
#   fuzz/run_all.sh <seconds-per-target> [build-dir]
# The targets run side by side, one per core.
# The build dir (default build-fuzz) is configured with clang and built when needed. The
# committed corpora under fuzz/corpus are only read; new inputs go to a scratch folder, and
# crashing inputs are kept in <build-dir>/fuzz-artifacts/<target>/.
set -euo pipefail

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ ]]; then
    echo "usage: $0 <seconds-per-target> [build-dir]" >&2
    exit 2
fi
seconds=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-fuzz}

if [[ ! -f $build/CMakeCache.txt ]]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQLX_BUILD_APP=OFF -DQLX_BUILD_TESTS=OFF -DQLX_BUILD_FUZZERS=ON >/dev/null
fi
cmake --build "$build" --target fuzzers
# The targets fuzz/CMakeLists.txt defines, without their "_fuzzer" ending (the corpus folders'
# names).
mapfile -t targets < <(sed 's/_fuzzer$//' "$build/fuzz/fuzz_targets.txt")

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One target's bounded run; its verdict goes to $scratch/<target>.verdict, its report to .report.
fuzz_one() {
    local target=$1
    local binary=$build/fuzz/${target}_fuzzer
    local artifacts=$build/fuzz-artifacts/$target
    rm -rf "$artifacts"
    mkdir -p "$scratch/$target" "$artifacts"
    {
        echo "== $target: ${seconds}s"
        # -timeout catches hangs; -rss_limit_mb catches runaway memory.
        if "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -print_final_stats=1 -artifact_prefix="$artifacts/" \
            "$scratch/$target" "$root/fuzz/corpus/$target" >"$scratch/$target.log" 2>&1; then
            grep -E '^stat::number_of_executed_units' "$scratch/$target.log" || true
            echo passed >"$scratch/$target.verdict"
        else
            grep -E -A3 'PROPERTY FAILED|ERROR: |runtime error' "$scratch/$target.log" | head -20 || true
            for artifact in "$artifacts"/*; do
                [[ -e $artifact ]] && echo "reproduce: $binary $artifact"
            done
            echo failed >"$scratch/$target.verdict"
        fi
    } >"$scratch/$target.report"
}

# Each target is one process on one core: as many run side by side as there are cores, so the
# bounded time per target stays whole and the run takes its share of the machine.
parallel=$(nproc)
running=0
for target in "${targets[@]}"; do
    if ((running >= parallel)); then
        wait -n
        running=$((running - 1))
    fi
    fuzz_one "$target" &
    running=$((running + 1))
done
wait

failed=()
for target in "${targets[@]}"; do
    cat "$scratch/$target.report"
    [[ $(cat "$scratch/$target.verdict" 2>/dev/null) == passed ]] || failed+=("$target")
done

if ((${#failed[@]})); then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "all ${#targets[@]} fuzz targets ran ${seconds}s each without a finding"
