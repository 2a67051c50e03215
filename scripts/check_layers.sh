#!/usr/bin/env bash
# Fails when a source file under src/ includes a header of a layer above its own, or when a file
# of the link includes a device-state header: one under core/device_state/, global_variables.h,
# device_config_state.h, or a header that includes one of them. A folder may include from itself
# and from the folders listed for it below; tests/, bench/ and fuzz/ are free.
# Only quoted includes are checked: one is resolved beside the including file first, else by its
# base name anywhere under src/; a header found nowhere there (Qt's, generated moc files) is free.
#   scripts/check_layers.sh [src-dir]     (default: the src/ beside this script's folder)
set -euo pipefail

src=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src}
src=$(cd "$src" && pwd -P)
shown_root=$(dirname "$src")

# Layer (its folder under src/) -> the layers it may include from besides itself, as the build
# links them. The desktop tool does its board work on the link's thread, never through the
# session layer's waiting joins.
declare -A allowed=(
    [core]=""
    [link]="core"
    [session]="link core"
    [sim]="link core"
    [history]="core"
    [report]="history core"
    [cli]="session sim history report link core"
    [app/style]="core"
    [app/widgets]="app/style core link"
    [app/services]="app/widgets app/style core link history report"
    [app/pages]="app/services app/widgets app/style core link history report"
    [app/shell]="app/pages app/services app/widgets app/style core link history report sim"
)

# Layers that may not see the device state, though they may include the rest of core (the build
# gives them core's include folder without core/device_state/).
declare -A without_device_state=([link]=1)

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

# The device-state headers by path and by base name: those of core/device_state/ and the two that
# hold the state, then every header that includes one of them, until no more are found.
declare -A state_paths=() state_names=()
while IFS= read -r -d '' header; do
    name=${header##*/}
    if [[ $header == "$src"/core/device_state/* || $name == global_variables.h ||
        $name == device_config_state.h ]]; then
        state_paths[$header]=1
        state_names[$name]=1
    fi
done < <(find "$src" -type f -name '*.h' -print0)
found=1
while ((found)); do
    found=0
    while IFS=: read -r header included; do
        [[ -v state_paths[$header] ]] && continue
        if [[ -v state_names[${included##*/}] ]]; then
            state_paths[$header]=1
            state_names[${header##*/}]=1
            found=1
        fi
    done < <(find "$src" -type f -name '*.h' -print0 | xargs -0 -r grep -H -E \
        '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
        sed -E 's/^([^:]*):[^"]*"([^"]*)".*/\1:\2/')
done

violations=0
# Reports the include at hand, naming what it reaches.
reject() {
    echo "${file#"$shown_root"/}:$line: ${from#app/} may not include $included ($1)"
    violations=$((violations + 1))
}
while IFS=: read -r file line included; do
    find_layer "$file"
    [[ -v allowed[$layer] ]] || continue
    from=$layer
    if [[ -f ${file%/*}/$included ]]; then
        [[ $included == */* ]] || continue  # beside the file
        path=$(realpath -m "${file%/*}/$included")
        if [[ -v without_device_state[$from] && -v state_paths[$path] ]]; then
            reject "device state"
            continue
        fi
        find_layer "$path"
        targets=$layer
    elif [[ -v without_device_state[$from] && -v state_names[${included##*/}] ]]; then
        reject "device state"
        continue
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
    reject "${targets//app\//}"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print0 | sort -z |
    xargs -0 -r grep -n -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
    sed -E 's/^([^:]*):([0-9]+):[^"]*"([^"]*)".*/\1:\2:\3/')

if ((violations > 0)); then
    echo "check_layers: $violations include(s) from a lower layer into a higher one or into the" \
        "device state" >&2
    exit 1
fi
