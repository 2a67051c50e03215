#!/usr/bin/env bash
# Takes a screenshot of the tool in demo mode under a virtual X display.
# Usage: scripts/screenshot.sh [WIDTHxHEIGHT] [OUTPUT.png] [SECONDS]
#   defaults: 1024x768 docs/screenshots/home.png 6
#        scripts/screenshot.sh --pages [SECONDS]
#   the three tabs and the warranty page, light and dark, at 1024x768 and 1920x1080, into
#   docs/screenshots/<page>-<theme>-<size>.png
# QLX_SHOT_KEYS="Tab Tab" sends those keys (xdotool key names) to the window before the shot,
# the pointer resting at QLX_SHOT_POINTER ("x y", default the window's top-left corner).
# QLX_SHOT_ARGS="--bench perfil.json" passes further options to the program (split at spaces).
# The program is looked up in $QLX_TOOLKIT, then in the preset build folders (build/default first,
# where scripts/setup.sh builds it), then build/ and build-*/.
set -euo pipefail

if [[ "${1:-}" == "--pages" ]]; then
    self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
    shots="$(cd "$(dirname "$0")/.." && pwd)/docs/screenshots"
    pages=(config device info warranty)
    for size in 1024x768 1920x1080; do
        for theme in light dark; do
            for index in 0 1 2 3; do
                QLX_DEMO_PAGE="$index" QLX_DEMO_DARK="$([[ $theme == dark ]] && echo 1 || echo 0)" \
                    "$self" "$size" "$shots/${pages[$index]}-$theme-$size.png" "${2:-6}"
            done
        done
    done
    exit 0
fi

size="${1:-1024x768}"
root="$(cd "$(dirname "$0")/.." && pwd)"
output="${2:-$root/docs/screenshots/home.png}"
seconds="${3:-6}"

program="${QLX_TOOLKIT:-}"
if [[ -z "$program" ]]; then
    for candidate in "$root"/build/default/src/app/qlx4200-toolkit "$root"/build/*/src/app/qlx4200-toolkit \
        "$root"/build/src/app/qlx4200-toolkit "$root"/build-*/src/app/qlx4200-toolkit; do
        if [[ -x "$candidate" ]]; then
            program="$candidate"
            break
        fi
    done
fi
if [[ -z "$program" || ! -x "$program" ]]; then
    echo "qlx4200-toolkit not found; build it or set QLX_TOOLKIT" >&2
    exit 1
fi
for tool in xvfb-run import xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (apt-get install xvfb imagemagick xdotool)" >&2; exit 1; }
done

mkdir -p "$(dirname "$output")"
export QLX_SHOT_PROGRAM="$program" QLX_SHOT_SIZE="$size" QLX_SHOT_OUTPUT="$output" QLX_SHOT_SECONDS="$seconds"
# shellcheck disable=SC2016 # the script is the inner bash's: it expands the exported values
xvfb-run --auto-servernum --server-args="-screen 0 ${size}x24" bash -c '
    data=$(mktemp -d)  # no recording journal of the user is offered at the start
    # shellcheck disable=SC2086 # a list of options
    XDG_DATA_HOME="$data" QT_QPA_PLATFORM=xcb "$QLX_SHOT_PROGRAM" --demo ${QLX_SHOT_ARGS:-} \
        -qwindowgeometry "${QLX_SHOT_SIZE}+0+0" >/dev/null 2>&1 &
    app=$!
    sleep "$QLX_SHOT_SECONDS"
    if [[ -n ${QLX_SHOT_KEYS:-} || -n ${QLX_SHOT_POINTER:-} ]]; then
        # shellcheck disable=SC2086 # two numbers, and a list of key names
        xdotool mousemove ${QLX_SHOT_POINTER:-1 1}
        # No window manager gives the window the keyboard: it is given directly.
        xdotool search --onlyvisible --name "^QLX-4200 Toolkit" windowfocus
        sleep 0.5
        # shellcheck disable=SC2086
        [[ -z ${QLX_SHOT_KEYS:-} ]] || xdotool key --delay 200 $QLX_SHOT_KEYS
        sleep 1
    fi
    import -window root "$QLX_SHOT_OUTPUT"
    kill "$app"
    wait "$app" 2>/dev/null || true
    rm -rf "$data"
'
echo "saved $output"
