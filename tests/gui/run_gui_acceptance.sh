#!/bin/bash
# GUI acceptance test: the real qlx4200-toolkit on a virtual X display (Xvfb, no window manager)
# against qlx4200-sim through the real libserialport, on the USB port that usb_port_stage.sh
# presents. The tool is driven only through the X server: pointer clicks and key presses
# (xdotool) at places worked out from the window's geometry. What the test checks is what a user
# or the board would see: the frames the simulator received (its --frame-log), the CSV file
# written, and the screen (ImageMagick's import).
#
# Usage: run_gui_acceptance.sh TOOLKIT SIM MODEM_LINE_SHIM WORK_DIR CLI
# Screenshots, the frame log and the programs' output stay in WORK_DIR/gui-artefacts when a check
# fails (and always with QLX_GUI_KEEP=1; QLX_GUI_TRACE=1 traces every step with its time).
# Exit code 77 (skipped, with the reason) where no mount namespace can be made or no X display can
# be started.
set -euo pipefail

toolkit=$1
sim=$2
shim=$3
work=$4
cli=$5 # reads the tool's history back

# shellcheck source=../e2e/usb_port_stage.sh
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/usb_port_stage.sh"

for tool in Xvfb xdotool import compare convert; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done
enter_private_namespace "$work/stage" "$0" "$toolkit" "$sim" "$shim" "$work" "$cli"
[[ -z ${QLX_GUI_TRACE:-} ]] || { PS4='+ $(date +%T.%N | cut -c1-12) '; set -x; }

# --- The stage: simulator, USB port, X display, the tool ---

artefacts=$work/gui-artefacts
rm -rf "$artefacts"
mkdir -p "$artefacts"
frames=$artefacts/frames.log

xvfb_pid=
toolkit_pid=
cleanup() {
    local pid
    for pid in "$toolkit_pid" "$xvfb_pid"; do
        if [[ -n $pid ]]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    stop_sim
    cp "$work/stage/sim.err" "$artefacts/sim.err" 2>/dev/null || true
}
trap cleanup EXIT

# Sampling time 1: every poll is a processed sample, so the recording gets a row every second.
start_sim "$work/stage" "$sim" --frame-log "$frames" --live-value 25 --sampling-time 1
present_as_usb_port "$sim_pty" "$work/stage"

readonly SCREEN_W=1024 SCREEN_H=768 # the smallest window the tool allows
exec {display_fd}>"$artefacts/display"
Xvfb -displayfd "$display_fd" -screen 0 "${SCREEN_W}x${SCREEN_H}x24" -nolisten tcp \
    >"$artefacts/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $artefacts/display ]] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[[ -s $artefacts/display ]] || skip "Xvfb did not start: $(tail -n 3 "$artefacts/xvfb.log")"
DISPLAY=:$(head -n 1 "$artefacts/display")
export DISPLAY

# Data and settings folders of the stage's own: the writes go into a history of the test's, never
# to a shared server a settings file or QLX4200_HISTORY names.
export XDG_DATA_HOME=$work/stage/data XDG_CONFIG_HOME=$work/stage/config
unset QLX4200_HISTORY
QT_QPA_PLATFORM=xcb LD_PRELOAD=$shim "$toolkit" -qwindowgeometry "${SCREEN_W}x${SCREEN_H}+0+0" \
    >"$artefacts/toolkit.out" 2>&1 &
toolkit_pid=$!

# --- Helpers ---

failed=()
shot_number=0

fail() {
    echo "FAIL: $*"
    return 1
}

# Takes a screenshot of the whole display into the artefacts, numbered in order; its path goes
# into shot_path.
shot_path=
shot() {
    shot_number=$((shot_number + 1))
    shot_path=$(printf '%s/%03d-%s.png' "$artefacts" "$shot_number" "$1")
    import -window root "$shot_path"
}

# Window geometry, read once the window is up.
win_x=0 win_y=0 win_w=$SCREEN_W win_h=$SCREEN_H

# Screen coordinates of a place given in thousandths of the window's width and height.
at() {
    echo "$((win_x + win_w * $1 / 1000)) $((win_y + win_h * $2 / 1000))"
}

pointer_to() {
    # shellcheck disable=SC2046 # two numbers
    xdotool mousemove $(at "$1" "$2")
    sleep 0.3
}

click_at() {
    pointer_to "$1" "$2"
    xdotool click 1
}

frame_count() { wc -l <"$frames"; }

frames_since() { tail -n "+$(($1 + 1))" "$frames"; }

# Waits up to SECONDS until at least COUNT frames matching the regular expression came after
# frame number SINCE.
wait_for_frames() {
    local since=$1 pattern=$2 count=$3 seconds=$4 deadline
    deadline=$((SECONDS + seconds))
    while ((SECONDS <= deadline)); do
        (($(frames_since "$since" | grep -cE "$pattern") >= count)) && return 0
        sleep 0.2
    done
    return 1
}

# Waits for the next poll, then half a tick more, so a click falls between two polls.
between_polls() {
    local since
    since=$(frame_count)
    wait_for_frames "$since" '^\(i\)$' 1 5 || return 1
    sleep 0.4
}

# Write frames are those with an upper-case command letter.
writes_since() { frames_since "$1" | grep -E '^\([A-H]' || true; }

# How many pixels differ between two screenshots in the band of the window from the height
# fraction TOP (thousandths) to its bottom: the configuration page and the bottom navigation,
# where every drop-down list opens.
pixels_differing_below() {
    local top=$1 a=$2 b=$3 y h
    y=$((win_y + win_h * top / 1000))
    h=$((win_y + win_h - y))
    { compare -metric AE -fuzz 1% "${a}[${win_w}x${h}+${win_x}+${y}]" \
        "${b}[${win_w}x${h}+${win_x}+${y}]" null: 2>&1 || true; } | awk '{ printf "%d", $1 }'
}

# The rows of the connection button: those of the window's middle band (0.3 to 0.7 W; the button
# is centred) in which at least a quarter of the pixels have the button's blue. Prints the first
# and the last, or nothing when there is no such row.
button_rows() {
    local x=$((win_x + win_w * 3 / 10)) w=$((win_w * 4 / 10))
    convert "${1}[${w}x${win_h}+${x}+${win_y}]" +repage -fuzz 5% -transparent '#2196F3' \
        -alpha extract -negate -scale "1x${win_h}!" -depth 8 txt:- |
        awk -F'[,:( ]+' 'NR > 1 && $3 >= 64 { if (first == "") first = $2; last = $2 }
            END { if (first != "") print first, last }'
}

# --- Where things are on the window ---
# Thousandths of the window's width and height at 1024 x 768. The app bar, the top menu (0.07 H)
# and the band of the live values and chart (0.5 H) lie above the configuration page, whose three
# rows are spread evenly down to the bottom navigation; the columns share the free width between
# them. The navigation's three items share the width equally.
readonly INPUT_MENU=(216 700)  # "Entrada: " row
readonly OUTPUT_MENU=(175 784) # "Saída: " row
readonly ERROR_MENU=(525 868)  # "Sinal de erro: " row
readonly OFFSET_FIELD=(117 863)
readonly RATE_FIELD=(947 776) # "Taxa de atualização (segundos): "
readonly SAVE_BUTTON=(898 858)
readonly EMPTY_SPOT=(625 814) # right of the range fields, above the update rate: under no list
readonly NAV_INDICACAO=(167 965)
readonly NAV_DISPOSITIVO=(500 965)
readonly HISTORY_BUTTON=(838 895) # device tab, under the third column
# The history box's "Fechar" button, in thousandths of the box's own geometry.
readonly HISTORY_CLOSE=(942 945)
readonly NAV_INFORMACOES=(833 965)
readonly RECORD_BUTTON=(905 100)
readonly PAGE_TOP=600 # the configuration page and the navigation lie below this
# A drop-down list is thousands of pixels; hover, focus frame and text cursor some hundreds.
readonly LIST_PIXELS=5000
# The file-name field of the save dialog, in thousandths of the dialog's own geometry.
readonly DIALOG_NAME_FIELD=(497 869)
readonly SAVE_DIALOG_TITLE='^Por favor, selecione ou crie um arquivo de sa'

# --- Scenarios ---

# Each drop-down opened and closed by Escape, by a click outside it and by a click on a
# navigation item: the list goes away and leaves the page as it was.
drop_downs_close_and_change_nothing() {
    local start name fx fy way before shown after differing
    start=$(frame_count)
    for name in input output error; do
        case $name in
            input) fx=${INPUT_MENU[0]} fy=${INPUT_MENU[1]} ;;
            output) fx=${OUTPUT_MENU[0]} fy=${OUTPUT_MENU[1]} ;;
            error) fx=${ERROR_MENU[0]} fy=${ERROR_MENU[1]} ;;
        esac
        for way in escape click-outside navigation; do
            # The pointer rests on the menu in both pictures compared, so hover looks the same.
            pointer_to "$fx" "$fy"
            shot "$name-before-$way"
            before=$shot_path
            xdotool click 1
            differing=0
            for _ in 1 2 3 4 5 6; do
                sleep 0.5
                shot "$name-open-$way"
                shown=$shot_path
                differing=$(pixels_differing_below "$PAGE_TOP" "$before" "$shown")
                ((differing >= LIST_PIXELS)) && break
            done
            ((differing >= LIST_PIXELS)) ||
                fail "the $name menu at ($fx, $fy) thousandths opened no list ($differing pixels" \
                    "changed)" ||
                return 1
            case $way in
                escape) xdotool key Escape ;;
                click-outside) click_at "${EMPTY_SPOT[@]}" ;;
                navigation)
                    click_at "${NAV_INFORMACOES[@]}"
                    sleep 0.5
                    click_at "${NAV_INDICACAO[@]}"
                    ;;
            esac
            pointer_to "$fx" "$fy"
            for _ in 1 2 3 4 5 6; do
                sleep 0.5
                shot "$name-after-$way"
                after=$shot_path
                differing=$(pixels_differing_below "$PAGE_TOP" "$before" "$after")
                ((differing < LIST_PIXELS)) && break
            done
            ((differing < LIST_PIXELS)) ||
                fail "the $name list is still shown after $way ($differing pixels differ from" \
                    "before it opened; see $after)" || return 1
            echo "$name list: opened, closed by $way ($differing pixels differ from before)"
        done
    done
    local writes
    writes=$(writes_since "$start")
    [[ -z $writes ]] || fail "closing the lists sent writes: $writes"
}

# A recording started and stopped, then saved through the dialog by typing a path: the CSV holds
# the header and one row per processed sample (one per poll at sampling time 1), CR LF between
# rows and none after the last.
recording_saved_as_csv() {
    local started stopped samples dialog csv=$artefacts/registro
    pointer_to "${RECORD_BUTTON[@]}"
    between_polls || fail "no polls before the recording" || return 1
    xdotool click 1
    started=$(frame_count)
    wait_for_frames "$started" '^\(i\)$' 3 10 || fail "polling stopped while recording" || return 1
    between_polls || fail "polling stopped while recording" || return 1
    xdotool click 1
    stopped=$(frame_count)
    samples=$(head -n "$stopped" "$frames" | tail -n "+$((started + 1))" | grep -c '^(i)$')

    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "$SAVE_DIALOG_TITLE" |
        head -n 1) || true
    shot "save-dialog"
    [[ -n $dialog ]] || fail "no save dialog after \"Parar Registro\"" || return 1
    local x y w h
    eval "$(xdotool getwindowgeometry --shell "$dialog" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    x=$X y=$Y w=$WIDTH h=$HEIGHT
    xdotool mousemove $((x + w * DIALOG_NAME_FIELD[0] / 1000)) \
        $((y + h * DIALOG_NAME_FIELD[1] / 1000)) click 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$csv"
    xdotool key Return
    for _ in $(seq 50); do
        [[ -s $csv.csv ]] && break
        sleep 0.1
    done
    shot "after-save-dialog"
    [[ -s $csv.csv ]] || fail "no file $csv.csv after typing its name in the dialog" || return 1

    local file=$csv.csv header rows=0 row newlines carriage_returns
    header=$(head -n 1 "$file" | tr -d '\r')
    [[ $header == 'Placa,Tempo,Indicacao,Retransmissao' ]] || fail "CSV header is '$header'" ||
        return 1
    while IFS= read -r row || [[ -n $row ]]; do
        rows=$((rows + 1))
        row=${row%$'\r'}
        [[ $row =~ ^QLX\ Demo,[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2},25\.0,8\.000$ ]] ||
            fail "CSV row '$row' is not the name, a time, 25.0 and 8.000" || return 1
    done < <(tail -n +2 "$file")
    ((rows == samples)) || fail "CSV has $rows rows for $samples processed samples" || return 1
    # A CR LF between every two lines, none after the last and no other CR or LF.
    newlines=$(tr -cd '\n' <"$file" | wc -c)
    carriage_returns=$(tr -cd '\r' <"$file" | wc -c)
    ((newlines == rows && carriage_returns == rows && $(grep -c $'\r$' "$file") == rows)) ||
        fail "CSV lines are not separated by CR LF alone ($newlines LF, $carriage_returns CR)" ||
        return 1
}

# Two fields edited, then the save button: exactly their two writes, in the board's order (the
# offset before the sampling time, the reverse of the order typed), and nothing for the
# drop-downs closed earlier.
save_sends_exactly_the_edits() {
    local start writes
    start=$(frame_count)
    click_at "${RATE_FIELD[@]}"
    xdotool key ctrl+a
    xdotool type --delay 30 5
    click_at "${OFFSET_FIELD[@]}"
    xdotool key ctrl+a
    xdotool type --delay 30 2.5
    sleep 0.3
    click_at "${SAVE_BUTTON[@]}"
    wait_for_frames "$start" '^\([A-H]' 2 10 || true
    sleep 1.5 # anything sent late would show now
    shot "after-save"
    writes=$(writes_since "$start")
    # 2.5 as an IEEE-754 single is 40200000.
    [[ $writes == $'(D40200000)\n(G5)' ]] ||
        fail "the save sent [${writes//$'\n'/ }] instead of [(D40200000) (G5)]"
}

# The save above is in the tool's history, with the fields' wire texts; the device tab's
# "Histórico" opens its box over the window, and "Fechar" closes it.
history_keeps_the_save() {
    local entries box
    entries=$("$cli" history --json 2>/dev/null | grep -E '"(field|wire)"' | tr -d ' \n') || true
    [[ $entries == *'"field":"offset"'*'"wire":"40200000"'* ]] ||
        fail "the history lacks the offset's write: $entries" || return 1
    [[ $entries == *'"field":"updateRate"'*'"wire":"5"'* ]] ||
        fail "the history lacks the update rate's write: $entries" || return 1
    click_at "${NAV_DISPOSITIVO[@]}"
    sleep 0.5
    click_at "${HISTORY_BUTTON[@]}"
    box=$(timeout 10 xdotool search --sync --onlyvisible --name '^Histórico da placa' |
        head -n 1) || true
    shot "history-box"
    [[ -n $box ]] || fail "no history box after \"Histórico\"" || return 1
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$box" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
    xdotool mousemove $((X + WIDTH * HISTORY_CLOSE[0] / 1000)) \
        $((Y + HEIGHT * HISTORY_CLOSE[1] / 1000)) click 1
    sleep 0.5
    [[ -z $(xdotool search --onlyvisible --name '^Histórico da placa' || true) ]] ||
        fail "the history box is still shown after \"Fechar\"" || return 1
    click_at "${NAV_INDICACAO[@]}"
    sleep 0.5
}

# The board falls silent while polling: the connection-failure page; the board answers again and
# "Reconectar" is clicked: the configuration is read, the home page is back and polling goes on.
reconnects_after_silence() {
    local start rows=() picture
    start=$(frame_count)
    kill -USR1 "$sim_pid"
    # Three attempts of 5 s at the next poll, then the page with its button.
    for _ in $(seq 30); do
        sleep 1
        shot "silent"
        picture=$shot_path
        read -r -a rows < <(button_rows "$picture"; echo)
        ((${#rows[@]} == 2 && rows[1] - rows[0] >= 20)) && break
    done
    ((${#rows[@]} == 2 && rows[1] - rows[0] >= 20)) ||
        fail "no \"Reconectar\" button 30 s after the board fell silent" || return 1
    (($(frames_since "$start" | grep -c .) > 0)) || fail "no poll reached the board" || return 1
    local polls_when_shown
    polls_when_shown=$(frame_count)
    sleep 2
    (($(frame_count) == polls_when_shown)) ||
        fail "frames still sent on the connection-failure page: $(frames_since "$polls_when_shown")" ||
        return 1

    kill -USR1 "$sim_pid" # answers again from its next frame
    start=$(frame_count)
    xdotool mousemove $((win_x + win_w / 2)) $((win_y + (rows[0] + rows[1]) / 2)) click 1
    wait_for_frames "$start" '^\(k\)$' 1 15 || fail "no configuration read after \"Reconectar\"" ||
        return 1
    local reads
    reads=$(frames_since "$start" | grep -vE '^\(i\)$' | tr -d '\n')
    [[ $reads == '(a)(b)(d)(e)(f)(c)(h)(g)(l)(j)(k)' ]] ||
        fail "reconnection read $reads, not the whole configuration" || return 1
    wait_for_frames "$start" '^\(i\)$' 2 10 || fail "polling did not resume after reconnecting" ||
        return 1
    shot "reconnected"
    [[ -z $(button_rows "$shot_path") ]] ||
        fail "the connection-failure page is still shown after reconnecting" || return 1
}

run_scenario() {
    local began=$SECONDS
    echo "--- $1"
    if "$1"; then
        echo "PASS: $1 ($((SECONDS - began)) s)"
    else
        failed+=("$1")
    fi
}

# --- The run ---

window=$(timeout 30 xdotool search --sync --onlyvisible --name '^QLX-4200 Toolkit' | head -n 1) ||
    true
[[ -n $window ]] || {
    echo "FAIL: the tool's window did not appear"
    cat "$artefacts/toolkit.out"
    exit 1
}
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
echo "window $window at $win_x,$win_y, $win_w x $win_h on display $DISPLAY"
((win_w == SCREEN_W && win_h == SCREEN_H)) || {
    echo "FAIL: the window is $win_w x $win_h; the places clicked are measured at" \
        "$SCREEN_W x $SCREEN_H"
    exit 1
}
# The home page polls once it is shown.
wait_for_frames 0 '^\(i\)$' 1 30 || {
    shot "start"
    echo "FAIL: the tool did not reach the home page; artefacts in $artefacts"
    exit 1
}
sleep 1

run_scenario drop_downs_close_and_change_nothing
run_scenario recording_saved_as_csv
run_scenario save_sends_exactly_the_edits
run_scenario history_keeps_the_save
run_scenario reconnects_after_silence

if ((${#failed[@]} > 0)); then
    echo "FAILED: ${failed[*]}"
    echo "Screenshots, frame log and program output: $artefacts"
    exit 1
fi
[[ -n ${QLX_GUI_KEEP:-} ]] || rm -rf "$artefacts"
echo "all scenarios passed"
