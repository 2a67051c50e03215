#!/usr/bin/env bash
# Runs clang-tidy with the committed .clang-tidy over every source file under src/ of a
# configured build; any finding fails the run (WarningsAsErrors).
#   scripts/run_clang_tidy.sh [build-dir]     (default build/default)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build/default}
if [[ ! -f $build/compile_commands.json ]]; then
    echo "run_clang_tidy: no compile_commands.json in $build; configure it first" >&2
    exit 2
fi
command -v run-clang-tidy >/dev/null || {
    echo "run_clang_tidy: run-clang-tidy not found (Debian package clang-tidy)" >&2
    exit 2
}

# Files are matched against the compilation database, so generated moc files stay out.
sources="^$(printf '%s' "$root" | sed 's/[.[\*^$+?(){}|]/\\&/g')/src/.*\.cpp$"
echo "run_clang_tidy: $(grep -c "\"file\": \"$root/src/" "$build/compile_commands.json") files"
run-clang-tidy -quiet -p "$build" -j "$(nproc)" "$sources"
