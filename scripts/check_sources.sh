#!/usr/bin/env bash
# Fails when a tracked C++ file is not formatted as .clang-format says, or when shellcheck finds
# anything in a tracked shell script (a .sh file, or one that starts with a shell's #!; .in
# templates are not scripts yet). Run from anywhere; it checks the repository it lies in.
#   scripts/check_sources.sh
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.h')
echo "check_sources: clang-format over ${#sources[@]} files"
clang-format --dry-run --Werror "${sources[@]}"

scripts=()
while IFS= read -r -d '' file; do
    if [[ $file == *.sh ]] || { [[ $file != *.in ]] && head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b'; }; then
        scripts+=("$file")
    fi
done < <(git ls-files -z)
echo "check_sources: shellcheck over ${#scripts[@]} scripts"
shellcheck "${scripts[@]}"
