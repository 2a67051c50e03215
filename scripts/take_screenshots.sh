#!/bin/bash
# Takes the screenshots of what only the eye judges, into docs/screenshots (listed in its
# README.md): the device tab at 1024 x 768 (demo board), the history's waiting notice wrapped
# within the configuration page, a profile's refusal whole under the profile buttons, and the
# first page of a board's report. Not part of CI; run it as root (the waiting notice needs a
# board on a USB port, staged in a private mount namespace as the GUI acceptance test does).
# Usage: scripts/take_screenshots.sh [BUILD_DIR]   (default build/default)
# Needs Xvfb, xdotool, ImageMagick's import and convert, and pdftoppm (poppler-utils) for the
# report; without pdftoppm the report's picture is left out, with a word.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build/default}" && pwd)
toolkit=$build/src/app/qlx4200-toolkit
sim=$build/src/sim/qlx4200-sim
cli=$build/src/cli/qlx4200-cli
shim=$build/tests/e2e/libmodem_line_shim.so
shots=$root/docs/screenshots
readonly W=1024 H=768

# shellcheck source=../tests/e2e/usb_port_stage.sh
source "$root/tests/e2e/usb_port_stage.sh"

for tool in Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
for program in "$toolkit" "$sim" "$cli" "$shim"; do
    [[ -e $program ]] || { echo "$program is missing: build the default preset" >&2; exit 1; }
done

# One scratch folder, kept across the step into the namespace.
work=${QLX_SHOT_WORK:-$(mktemp -d)}
export QLX_SHOT_WORK=$work
mkdir -p "$work/stage"
enter_private_namespace "$work/stage" "$0" "$@"

xvfb_pid=
app_pid=
cleanup() {
    [[ -z $app_pid ]] || { kill "$app_pid" 2>/dev/null || true; wait "$app_pid" 2>/dev/null || true; }
    stop_sim
    [[ -z $xvfb_pid ]] || { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
}
trap cleanup EXIT

exec {display_fd}>"$work/stage/display"
Xvfb -displayfd "$display_fd" -screen 0 "${W}x${H}x24" -nolisten tcp >"$work/stage/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/stage/display ]] && break
    sleep 0.1
done
DISPLAY=:$(head -n 1 "$work/stage/display")
export DISPLAY

# A place given in thousandths of the screen (the window fills it: no window manager).
at() { echo "$((W * $1 / 1000)) $((H * $2 / 1000))"; }
click_at() {
    # shellcheck disable=SC2046 # two numbers
    xdotool mousemove $(at "$1" "$2") click 1
    sleep 0.5
}

# Starts the tool with the given options, its data and settings folders of its own, and waits
# for its window, given the keyboard.
tool_data=
start_tool() {
    tool_data=$(mktemp -d -p "$work/stage")
    XDG_DATA_HOME=$tool_data/data XDG_CONFIG_HOME=$tool_data/config QT_QPA_PLATFORM=xcb \
        LD_PRELOAD=$shim "$toolkit" "$@" -qwindowgeometry "${W}x${H}+0+0" \
        >"$tool_data/toolkit.out" 2>&1 &
    app_pid=$!
    local window
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^QLX-4200 Toolkit' | head -n 1)
    xdotool windowfocus "$window"
    sleep 4 # the start-up screen, the board's read, the first polls
}

stop_tool() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

# A small PNG of the whole screen.
shoot() {
    import -window root "$work/stage/shot.png"
    convert "$work/stage/shot.png" -strip -colors 256 "PNG8:$shots/$1"
    echo "saved docs/screenshots/$1 ($(stat -c %s "$shots/$1") bytes)"
}

mkdir -p "$shots"

# --- The device tab, demo board ---
QLX_DEMO_PAGE=1 start_tool --demo
shoot device-light-1024x768.png

# --- A profile's refusal: every reason, under the profile buttons ---
bad=$work/stage/perfil_recusado.json
cat >"$bad" <<'JSON'
{
  "format": "qlx4200-profile",
  "version": 1,
  "inputLetter": "D",
  "outputLetter": "A",
  "offset": 99999,
  "rangeMin": -9000,
  "rangeMax": 5000,
  "errorSignal": "min",
  "updateRate": 999,
  "name": "Um nome de perfil comprido demais para a placa"
}
JSON
click_at 167 965 # "Indicação", the configuration tab
click_at 58 896  # "Abrir perfil…"
sleep 1
xdotool key ctrl+a
xdotool type --delay 10 "$bad"
xdotool key Return
sleep 1.5
shoot notice-profile-refused-1024x768.png
stop_tool

# --- The history's waiting notice: a board on a USB port, a history server that cannot be
# reached, and one save ---
start_sim "$work/stage" "$sim" --live-value 25 --sampling-time 1
present_as_usb_port "$sim_pty" "$work/stage"
start_tool --history "postgresql://bancada@127.0.0.1:1/historico"
click_at 167 965
click_at 125 826 # "Offset"
xdotool key ctrl+a
xdotool type --delay 30 2.5
xdotool key Return
sleep 6 # the save, its verifying read, the sender's pass
shoot notice-history-waiting-1024x768.png

# --- The report's first page: the board above, with the save in its history ---
if command -v pdftoppm >/dev/null; then
    stop_tool
    pdf=$work/stage/relatorio
    XDG_DATA_HOME=$tool_data/data XDG_CONFIG_HOME=$tool_data/config LD_PRELOAD=$shim \
        "$cli" report --pdf "$pdf.pdf" --port /dev/ttyACM0 >/dev/null 2>&1 || true
    if [[ -s $pdf.pdf ]]; then
        pdftoppm -png -r 72 -f 1 -l 1 -singlefile "$pdf.pdf" "$pdf"
        convert "$pdf.png" -strip -colors 64 "PNG8:$shots/report-first-page.png"
        echo "saved docs/screenshots/report-first-page.png ($(stat -c %s "$shots/report-first-page.png") bytes)"
    else
        echo "no report written: its picture is left out" >&2
    fi
else
    echo "pdftoppm is not installed: the report's picture is left out" >&2
fi
