#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer above its own. A folder may
# include from itself and from the folders listed for it below; tests/, bench/ and fuzz/ are free.
# Only quoted includes are checked: one is resolved beside the including file first, else by its
# base name anywhere under src/; a header found nowhere there (Qt's, generated moc files) is free.
#   scripts/check_layers.sh [src-dir]     (default: the src/ beside this script's folder)
set -euo pipefail

src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}
src=$(cd "$src" && pwd)
shown_root=$(dirname "$src")

# Layer (its folder under src/) -> the layers it may include from besides itself.
declare -A allowed=(
    [core]=""
    [link]="core"
    [session]="link core"
    [sim]="link core"
    [history]="core"
    [report]="history core"
    [cli]="session sim history report link core"
    [app/style]="core"
    [app/widgets]="app/style core link session"
    [app/services]="app/widgets app/style core link session history report"
    [app/pages]="app/services app/widgets app/style core link session history report"
    [app/shell]="app/pages app/services app/widgets app/style core link session history report sim"
)

# Sets `layer` to the layer of a path under src/, or to its folder there when that is no layer.
find_layer() {
    local relative=${1#"$src"/} known
    for known in "${!allowed[@]}"; do
        if [[ $relative == "$known"/* ]]; then
            layer=$known
            return
        fi
    done
    layer=${relative%/*}
}

# Every header's base name -> the layers holding a header of that name (core's qlx_version.h is
# made from qlx_version.h.in at configure time).
declare -A layers_by_name=()
while IFS= read -r -d '' header; do
    name=${header##*/}
    find_layer "$header"
    layers_by_name[${name%.in}]+=" $layer"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.h.in' \) -print0)

violations=0
while IFS=: read -r file line included; do
    find_layer "$file"
    [[ -v allowed[$layer] ]] || continue
    from=$layer
    if [[ -f ${file%/*}/$included ]]; then
        [[ $included == */* ]] || continue  # beside the file
        find_layer "$(realpath -m "${file%/*}/$included")"
        targets=$layer
    elif [[ -v layers_by_name[${included##*/}] ]]; then
        targets=${layers_by_name[${included##*/}]# }
    else
        continue
    fi
    for target in $targets; do
        if [[ $target == "$from" || " ${allowed[$from]} " == *" $target "* ]]; then
            continue 2
        fi
    done
    echo "${file#"$shown_root"/}:$line: ${from#app/} may not include $included (${targets//app\//})"
    violations=$((violations + 1))
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0 | sort -z |
    xargs -0 -r grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed -E 's/^([^:]*):([0-9]+):[^"]*"([^"]*)".*/\1:\2:\3/')

if ((violations > 0)); then
    echo "check_layers: $violations include(s) from a lower layer into a higher one" >&2
    exit 1
fi
