#!/usr/bin/env bash
# scripts/check_layers.sh on small trees: each case is one include added to a tree whose headers
# every layer has, and the check's expected output (empty: it passes). core/ranges.h includes the
# device state's header, so it is one of the state's too.
#   tests/check_layers_test.sh <check_layers.sh>
set -euo pipefail

check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Including file | include line | expected output
cases=(
    'core/values.cpp|#include "../app/shell/navigator.h"|src/core/values.cpp:2: core may not include ../app/shell/navigator.h (shell)'
    'app/pages/home.cpp|#include "navigator.h"|src/app/pages/home.cpp:2: pages may not include navigator.h (shell)'
    'link/serial.cpp|  #  include "board.h" // simulated|src/link/serial.cpp:2: link may not include board.h (sim)'
    'app/widgets/chart.h|#include "../services/saver.h"|src/app/widgets/chart.h:2: widgets may not include ../services/saver.h (services)'
    'app/shell/app.cpp|#include "run.h"|src/app/shell/app.cpp:2: shell may not include run.h (session)'
    'core/values.cpp|#include "qlx_version.h"|'
    'cli/main.cpp|#include "board.h"|'
    'app/shell/app.cpp|#include "../pages/home_page.h"|'
    'app/widgets/chart.cpp|#include "chart.h"|'
    'app/style/colors.cpp|#include <navigator.h>|'
    'session/run.cpp|#include "serial.h"|'
    'core/values.cpp|#include "moc_values.cpp"|'
    'link/serial.cpp|#include "global_variables.h"|src/link/serial.cpp:2: link may not include global_variables.h (device state)'
    'link/serial.cpp|#include "../core/device_state/global_variables.h"|src/link/serial.cpp:2: link may not include ../core/device_state/global_variables.h (device state)'
    'link/serial.h|#include "ranges.h"|src/link/serial.h:2: link may not include ranges.h (device state)'
    'link/serial.cpp|#include "board_enums.h"|'
    'session/run.cpp|#include "global_variables.h"|'
    'sim/board.cpp|#include "ranges.h"|'
    'app/widgets/chart.cpp|#include "global_variables.h"|'
)

for header in core/qlx_version.h.in core/board_enums.h core/device_state/global_variables.h \
    core/ranges.h link/serial.h sim/board.h session/run.h cli/main.h \
    app/style/colors.h app/widgets/chart.h app/services/saver.h app/pages/home_page.h \
    app/shell/navigator.h; do
    mkdir -p "$work/headers/$(dirname "$header")"
    printf '#pragma once\n' >"$work/headers/$header"
done
printf '#include "global_variables.h"\n' >>"$work/headers/core/ranges.h"

failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r file include expected <<<"$entry"
    rm -rf "$work/src"
    cp -R "$work/headers" "$work/src"
    mkdir -p "$work/src/$(dirname "$file")"
    printf '// a file\n%s\n' "$include" >"$work/src/$file"

    status=0
    output=$(bash "$check" "$work/src" 2>/dev/null) || status=$?
    wanted_status=0
    [[ -z $expected ]] || wanted_status=1
    if [[ $output != "$expected" || $status -ne $wanted_status ]]; then
        echo "FAIL: $file with '$include': exit $status, output:"
        echo "${output:-(none)}"
        echo "expected: ${expected:-(none, exit 0)}"
        failures=$((failures + 1))
    fi
done
((failures == 0))
