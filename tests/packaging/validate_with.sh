#!/usr/bin/env bash
# validate_with.sh <tool> <args...>: runs a metadata validator; skipped (77) when the tool is not installed.
# Warnings fail too: desktop-file-validate reports them but still exits 0.
set -uo pipefail
tool="$1"
shift
if ! command -v "$tool" >/dev/null 2>&1; then
  echo "$tool not installed; skipped"
  [ "${CI:-}" = true ] && exit 1 # CI installs every validator
  exit 77
fi
output="$("$tool" "$@" 2>&1)"
status=$?
echo "$output"
if [ "$status" -ne 0 ] || grep -Eqi '(^|: )(warning|error)|^[WE]: ' <<<"$output"; then
  echo "FAILED: $tool $*"
  exit 1
fi
