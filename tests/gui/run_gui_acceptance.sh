#!/bin/bash
# GUI acceptance test: the real qlx4200-toolkit on a virtual X display of 1024 x 768 (Xvfb) with a
# window manager (openbox: title bar, focus, Alt+F4) against qlx4200-sim through the real
# libserialport, on the USB port that usb_port_stage.sh presents. The tool is driven only through
# the X server: pointer clicks and key presses (xdotool) at places worked out from the window's
# geometry, and the X clipboard (xclip). What the test checks is what a user or the board would
# see: the frames the simulator received (its --frame-log), the CSV file written, the text a field
# copies to the clipboard, and the screen (ImageMagick's import).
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
# shellcheck source=profile_scenarios.sh
source "$(dirname "${BASH_SOURCE[0]}")/profile_scenarios.sh"
# shellcheck source=ask_scenarios.sh
source "$(dirname "${BASH_SOURCE[0]}")/ask_scenarios.sh"
# shellcheck source=bench_scenarios.sh
source "$(dirname "${BASH_SOURCE[0]}")/bench_scenarios.sh"
# shellcheck source=cancel_scenarios.sh
source "$(dirname "${BASH_SOURCE[0]}")/cancel_scenarios.sh"
# shellcheck source=chart_scenarios.sh
source "$(dirname "${BASH_SOURCE[0]}")/chart_scenarios.sh"
# shellcheck source=shift_scenarios.sh
source "$(dirname "${BASH_SOURCE[0]}")/shift_scenarios.sh"
# shellcheck source=check_scenarios.sh
source "$(dirname "${BASH_SOURCE[0]}")/check_scenarios.sh"

for tool in Xvfb openbox xdotool xclip xprop xwininfo import compare convert; do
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
wm_pid=
toolkit_pid=
next_sim_pid=
cleanup() {
    local pid
    for pid in "$toolkit_pid" "$wm_pid" "$xvfb_pid" "$next_sim_pid"; do
        if [[ -n $pid ]]; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    stop_sim
    stop_bench_boards
    cp "$work/stage/sim.err" "$artefacts/sim.err" 2>/dev/null || true
}
trap cleanup EXIT

# Sampling time 1: every poll is a processed sample, so the recording gets a row every second.
start_sim "$work/stage" "$sim" --frame-log "$frames" --live-value 25 --sampling-time 1
start_bench_boards "$work/stage" "$sim"
present_as_usb_port "$sim_pty" "$work/stage"

readonly SCREEN_W=1024 SCREEN_H=768 # the size the pages are laid out for: with a title bar, less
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

openbox --sm-disable >"$artefacts/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' ||
    skip "openbox did not start: $(tail -n 3 "$artefacts/openbox.log")"

# Data and settings folders of its own: no recording journal or log of another run is seen or left
# behind, and the writes go into a history of the test's (the command-line program reads it back),
# never to a shared server a settings file or QLX4200_HISTORY names.
export XDG_DATA_HOME=$artefacts/data XDG_CONFIG_HOME=$artefacts/config
unset QLX4200_HISTORY
QT_QPA_PLATFORM=xcb LD_PRELOAD=$shim "$toolkit" \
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

# Prints a window's inner geometry on the screen, "X Y WIDTH HEIGHT" (xwininfo: xdotool counts a
# window manager's frame twice).
geometry_of() {
    xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ { x = $2 } /Absolute upper-left Y/ { y = $2 }
        /^ *Width/ { w = $2 } /^ *Height/ { h = $2 } END { print x + 0, y + 0, w + 0, h + 0 }'
}

# Waits up to SECONDS (10 unless given) for a shown window whose title matches the regular
# expression; prints its id. The search is made again until then: one search fails as a whole when
# a window it looks at goes meanwhile (a menu closing as the dialog it opened comes up).
wait_for_window() {
    local deadline=$((SECONDS + ${2:-10})) found
    while ((SECONDS <= deadline)); do
        found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
        [[ -n $found ]] && echo "$found" && return 0
        sleep 0.2
    done
    return 1
}

# Waits up to 5 s until no shown window's title matches the regular expression.
wait_for_no_window() {
    local _
    for _ in $(seq 25); do
        [[ -z $(xdotool search --onlyvisible --name "$1" 2>/dev/null) ]] && return 0
        sleep 0.2
    done
    return 1
}

# Presses KEY (an Alt-letter of an answer button) in the question window QUESTION until the question
# goes away, at most three times in 6 s: a key that arrives while the window manager is still
# handing the keyboard over to a new question is lost.
answer_question() {
    local question=$1 key=$2 _
    for _ in 1 2 3; do
        xdotool key "$key"
        for _ in $(seq 10); do
            xwininfo -id "$question" 2>/dev/null | grep -q 'IsViewable' || return 0
            sleep 0.2
        done
    done
    return 1
}

# Waits up to 5 s until the window has the keyboard (is the active window).
has_keyboard() {
    local _
    for _ in $(seq 25); do
        [[ $(xdotool getactivewindow 2>/dev/null) == "$1" ]] && return 0
        sleep 0.2
    done
    return 1
}

# Types PATH into the file dialog titled TITLE (Qt's own, in Portuguese) and accepts it, without a
# click: the dialog must have the keyboard, in its name field. WHAT names the dialog in a failure
# and in its screenshot.
answer_file_dialog() {
    local title=$1 path=$2 what=$3 dialog
    dialog=$(wait_for_window "$title") || true
    shot "${what//[^A-Za-z]/-}"
    [[ -n $dialog ]] || fail "no $what" || return 1
    has_keyboard "$dialog" || fail "the $what does not have the keyboard" || return 1
    xdotool key ctrl+a
    xdotool type --delay 20 "$path"
    xdotool key Return
}

# The text of the focused field, as it copies it to the X clipboard.
focused_field_text() {
    xdotool key ctrl+a ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null
}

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
    pixels_differing 0 "$1" 1000 1000 "$2" "$3"
}

# How many pixels differ between two screenshots in the part of the window from LEFT, TOP to
# RIGHT, BOTTOM (thousandths of its width and height).
pixels_differing() {
    local left=$1 top=$2 right=$3 bottom=$4 a=$5 b=$6 x y w h
    x=$((win_x + win_w * left / 1000)) y=$((win_y + win_h * top / 1000))
    w=$((win_w * (right - left) / 1000)) h=$((win_h * (bottom - top) / 1000))
    { compare -metric AE -fuzz 1% "${a}[${w}x${h}+${x}+${y}]" "${b}[${w}x${h}+${x}+${y}]" \
        null: 2>&1 || true; } | awk '{ printf "%d", $1 }'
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
# Thousandths of the window's width and height (measured at 1022 x 743, the window's inner size on
# this screen under openbox; the layout follows the window). The app bar, the top menu (0.07 H)
# and the band of the live values and chart (0.5 H) lie above the configuration page, whose three
# rows are spread evenly down to the bottom navigation; the columns share the free width between
# them. The navigation's three items share the width equally.
readonly INPUT_MENU=(216 680)  # "Entrada: " row
readonly OUTPUT_MENU=(175 755) # "Saída: " row
readonly ERROR_MENU=(525 829)  # "Sinal de erro: " row
readonly OFFSET_FIELD=(125 826)
readonly RANGE_MIN_FIELD=(508 662) # "Faixa Mínima: "
readonly RATE_FIELD=(951 746) # "Taxa de atualização (segundos): "
readonly SAVE_BUTTON=(898 819)
readonly EMPTY_SPOT=(625 781) # right of the range fields, above the update rate: under no list
readonly NAV_INDICACAO=(167 965)
readonly NAV_DISPOSITIVO=(500 965)
readonly HISTORY_BUTTON=(838 895) # device tab, under the third column
# The history box's "Fechar" button, in thousandths of the box's own geometry.
readonly HISTORY_CLOSE=(942 945)
readonly NAV_INFORMACOES=(833 965)
readonly RECORD_BUTTON=(905 100)
readonly PAGE_TOP=600 # the configuration page and the navigation lie below this
readonly CHART_KIND_BAND=(300 60 520 150) # the chart-kind menu's button: left, top, right, bottom
readonly RECORD_BAND=(800 60 1000 150)
# A drop-down list is thousands of pixels; hover, focus frame and text cursor some hundreds.
readonly LIST_PIXELS=5000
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

# A recording started and stopped, then saved through the dialog, which has the keyboard, by
# typing a path without ".csv" where that file already exists: the tool asks before replacing it
# and the old bytes stay until the user agrees. Then the CSV holds the header and one row per
# processed sample (one per poll at sampling time 1), CR LF between rows and none after the last.
recording_saved_as_csv() {
    local started stopped samples csv=$artefacts/registro
    printf 'antigo\r\n' >"$csv.csv"
    cp "$csv.csv" "$artefacts/registro-antigo"
    pointer_to "${RECORD_BUTTON[@]}"
    between_polls || fail "no polls before the recording" || return 1
    xdotool click 1
    started=$(frame_count)
    wait_for_frames "$started" '^\(i\)$' 3 10 || fail "polling stopped while recording" || return 1
    between_polls || fail "polling stopped while recording" || return 1
    xdotool click 1
    stopped=$(frame_count)
    samples=$(head -n "$stopped" "$frames" | tail -n "+$((started + 1))" | grep -c '^(i)$')

    answer_file_dialog "$SAVE_DIALOG_TITLE" "$csv" 'save dialog after "Parar Registro"' || return 1
    local question
    question=$(wait_for_window '^Substituir arquivo$') || true
    shot "overwrite-question"
    [[ -n $question ]] || fail "no overwrite question for $csv, which becomes an existing file" ||
        return 1
    cmp -s "$csv.csv" "$artefacts/registro-antigo" ||
        fail "$csv.csv changed before the overwrite was agreed to" || return 1
    has_keyboard "$question" || fail "the overwrite question does not have the keyboard" ||
        return 1
    answer_question "$question" alt+s || fail "\"Substituir\" (Alt+S) did not answer the question" ||
        return 1
    for _ in $(seq 50); do
        [[ $(head -c 6 "$csv.csv") == Placa, ]] && break
        sleep 0.1
    done
    shot "after-save-dialog"
    [[ $(head -c 6 "$csv.csv") == Placa, ]] ||
        fail "$csv.csv was not replaced by the recording after \"Substituir\"" || return 1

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

# The chart exported as a picture through the chart's options menu and the save dialog: a PNG
# as wide as the chart and as high as the chart plus its caption band (three lines of 18 px and
# 8 px above and below them).
chart_exported_as_png() {
    local options=(670 100) title='^Exportar o gráfico como imagem' png=$artefacts/grafico
    local chart_w chart_h band=70 magic size
    # Where the recording went is said for 8 s in a row above the pages, which give its height
    # out of the chart meanwhile: the chart is measured at its size once the notice has gone.
    sleep 8
    # The chart's box at this window size: W - 0.4 H - 30 wide, 0.5 H - 35 high.
    chart_w=$(((win_w * 10 - win_h * 4 - 300) / 10))
    chart_h=$((win_h / 2 - 35))
    click_at "${options[@]}"
    sleep 0.5
    # The last two items are the exports: the picture is the one before the last.
    xdotool key Up Up Return
    answer_file_dialog "$title" "$png" 'save dialog after "Exportar imagem (PNG)..."' || return 1
    for _ in $(seq 50); do
        [[ -s $png.png ]] && break
        sleep 0.1
    done
    shot "after-export-dialog"
    [[ -s $png.png ]] || fail "no file $png.png after typing its name in the dialog" || return 1
    magic=$(head -c 8 "$png.png" | od -An -tx1 | tr -d ' \n')
    [[ $magic == 89504e470d0a1a0a ]] || fail "$png.png is no PNG (it starts with $magic)" ||
        return 1
    size=$(identify -format '%w %h' "$png.png")
    [[ $size == "$chart_w $((chart_h + band))" ]] ||
        fail "the picture is $size, not the chart's $chart_w x $chart_h plus a $band px band" ||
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
    answer_on_duty '' '' 'at the first save' || return 1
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
    box=$(wait_for_window '^Histórico da placa') || true
    shot "history-box"
    [[ -n $box ]] || fail "no history box after \"Histórico\"" || return 1
    local x y w h
    read -r x y w h < <(geometry_of "$box")
    xdotool mousemove $((x + w * HISTORY_CLOSE[0] / 1000)) $((y + h * HISTORY_CLOSE[1] / 1000)) \
        click 1
    wait_for_no_window '^Histórico da placa' ||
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
    # Whole on the screen: its full height (40 rows), inside a window that is on the screen.
    ((rows[1] - rows[0] + 1 >= 38 && win_y + win_h <= SCREEN_H)) ||
        fail "\"Reconectar\" is not whole on the screen (rows ${rows[0]} to ${rows[1]} of $win_h)" ||
        return 1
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

# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The board unplugged while polled (its terminal hangs up, its port leaves /dev and /sys): the
# connection-failure page. Another board (another serial number) plugged in on the same port: its
# configuration is read and its home page shown, with no click. Prints both times (for the
# figures in docs/benchmarks.md: scripts/measure_hotplug.sh).
follows_the_board_unplugged_and_the_next_plugged_in() {
    local began shown rows=() next_frames=$artefacts/next-frames.log first_sim=$sim_pid
    between_polls || fail "no polls before the unplug" || return 1
    began=$(now_ms)
    kill -USR2 "$sim_pid"
    unplug_usb_port "$work/stage"
    for _ in $(seq 50); do
        shot "unplugged"
        read -r -a rows < <(button_rows "$shot_path"; echo)
        ((${#rows[@]} == 2 && rows[1] - rows[0] >= 20)) && break
        sleep 0.1
    done
    shown=$(now_ms)
    ((${#rows[@]} == 2 && rows[1] - rows[0] >= 20)) ||
        fail "no connection page after the unplug" || return 1
    grep -qE "Closing the board's port /dev/ttyACM0: it went away|Error catched: Input/output" \
        "$artefacts/toolkit.out" || fail "the link did not tell the port went away" || return 1
    echo "unplug -> connection-failure page: $((shown - began)) ms"

    mkdir -p "$work/stage/next"
    start_sim "$work/stage/next" "$sim" --frame-log "$next_frames" --live-value 30 \
        --sampling-time 1 --serial-number KV420055554444 --name "Bancada 2"
    next_sim_pid=$sim_pid
    sim_pid=$first_sim
    began=$(now_ms)
    plug_usb_port "$sim_pty" "$work/stage" 8 KV420055554444
    frames=$next_frames
    local read_done=
    for _ in $(seq 500); do
        grep -q '^(k)$' "$frames" 2>/dev/null && read_done=$(now_ms) && break
        sleep 0.02
    done
    [[ -n $read_done ]] || fail "no configuration read of the board plugged in" || return 1
    echo "plug -> the new board's configuration read: $((read_done - began)) ms"
    for _ in $(seq 50); do
        shot "plugged-in"
        [[ -z $(button_rows "$shot_path") ]] && break
        sleep 0.1
    done
    shown=$(now_ms)
    [[ -z $(button_rows "$shot_path") ]] ||
        fail "the connection page is still shown after the board was plugged in" || return 1
    echo "plug -> home page with the new board's values: $((shown - began)) ms"
    local reads
    reads=$(frames_since 0 | grep -vE '^\(i\)$' | tr -d '\n')
    [[ $reads == '(a)(b)(d)(e)(f)(c)(h)(g)(l)(j)(k)' ]] ||
        fail "the board plugged in was read as $reads, not its whole configuration" || return 1
    wait_for_frames 0 '^\(i\)$' 2 10 || fail "no polling of the board plugged in" || return 1
}

# "−50" with the typographic minus pasted from the X clipboard into "Faixa Mínima": the filter would
# make it 50, so the paste is refused whole; the field keeps its text and Enter sends nothing.
refused_paste_changes_nothing() {
    local start before after
    start=$(frame_count)
    click_at "${RANGE_MIN_FIELD[@]}"
    before=$(focused_field_text)
    [[ -n $before ]] || fail "no text copied from \"Faixa Mínima\"" || return 1
    printf '%s' $'\u2212''50' | xclip -selection clipboard -i >/dev/null 2>&1
    xdotool key ctrl+v
    sleep 0.3
    shot "refused-paste"
    xdotool key Return
    after=$(focused_field_text)
    [[ $after == "$before" ]] ||
        fail "the paste turned \"Faixa Mínima\" from '$before' into '$after'" || return 1
    sleep 1 # anything sent late would show now
    local writes
    writes=$(writes_since "$start")
    [[ -z $writes ]] || fail "the refused paste sent [${writes//$'\n'/ }]"
}

# Enter in an edited field saves it: the offset's write alone.
enter_in_a_field_saves() {
    local start writes
    start=$(frame_count)
    click_at "${OFFSET_FIELD[@]}"
    xdotool key ctrl+a
    xdotool type --delay 30 1.5
    xdotool key Return
    wait_for_frames "$start" '^\([A-H]' 1 10 || true
    sleep 1 # anything sent late would show now
    writes=$(writes_since "$start")
    # 1.5 as an IEEE-754 single is 3FC00000.
    [[ $writes == '(D3FC00000)' ]] ||
        fail "Enter in the offset field sent [${writes//$'\n'/ }] instead of [(D3FC00000)]"
}

# From the offset field, keys alone go round every control of the configuration tab and change
# each: the chart-kind menu changes what it shows, the save button sends every configuration
# field, each once, in the board's order, the bottom tabs show their pages, and the record button
# starts a recording (last: a recording locks the fields), left running for the closing question.
keyboard_reaches_and_changes_every_control() {
    local start writes before
    click_at "${OFFSET_FIELD[@]}"
    start=$(frame_count)
    xdotool key ctrl+a
    xdotool type --delay 30 0.5
    # Drop-downs: the open list starts on the current choice; Down and Enter take the next one.
    xdotool key Tab Down
    sleep 0.5
    xdotool key Down Return # "Sinal de erro"
    # Past the save button, the profile row's two buttons and check box (bench mode's button is
    # off with no profile opened) and the three bottom tabs, round to the chart-kind menu.
    # "Motivo" before the save button, "Trocar operador" in the app bar after the tabs.
    xdotool key Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab
    sleep 0.3
    shot "before-chart-kind"
    before=$shot_path
    xdotool key space
    sleep 0.5
    xdotool key Up Return # the last chart kind
    sleep 0.5
    shot "chart-kind-chosen"
    (($(pixels_differing "${CHART_KIND_BAND[@]}" "$before" "$shot_path") >= 100)) ||
        fail "the chart-kind menu did not change by keys" || return 1
    # Past the pause button, the chart options and the record button to "Entrada".
    xdotool key Tab Tab Tab Tab Down
    sleep 0.5
    xdotool key Down Return # the next input type
    xdotool key Tab ctrl+a
    xdotool type --delay 30 10 # "Faixa Mínima"
    xdotool key Tab ctrl+a
    xdotool type --delay 30 Caldeira # "Nome"
    xdotool key Tab Down
    sleep 0.5
    xdotool key Down Return # "Saída"
    xdotool key Tab ctrl+a
    xdotool type --delay 30 90 # "Faixa Máxima"
    xdotool key Tab ctrl+a
    xdotool type --delay 30 2 # "Taxa de atualização (segundos)"
    xdotool key Tab Tab Tab Tab # past the offset, "Sinal de erro" and "Motivo" to the save button
    shot "before-save-by-keys"
    xdotool key space
    # The session began with the tool's last start: its first save asks who works.
    answer_on_duty '' '' 'at the save by keys' || return 1
    wait_for_frames "$start" '^\([A-H]' 8 10 || true
    sleep 1 # anything sent late would show now
    shot "saved-by-keys"
    before=$shot_path
    writes=$(writes_since "$start")
    # 0.5 is 3F000000, 10 is 41200000 and 90 is 42B40000 as IEEE-754 singles.
    # The board's order is that of its reads: input, output, offset, range, error signal, name,
    # sampling time.
    [[ $writes =~ ^\(A.\)$'\n'\(B.\)$'\n'\(D3F000000\)$'\n'\(E41200000\)$'\n'\(F42B40000\)$'\n'\(C.\)$'\n'\(HCaldeira\)$'\n'\(G2\)$ ]] ||
        fail "the keyboard pass sent [${writes//$'\n'/ }], not each field once in order" ||
        return 1
    xdotool key Tab Tab Tab Tab Tab space # past the profile row to "Dispositivo"
    sleep 0.5
    shot "device-tab"
    (($(pixels_differing_below "$PAGE_TOP" "$before" "$shot_path") >= LIST_PIXELS)) ||
        fail "Space on \"Dispositivo\" did not show its page" || return 1
    before=$shot_path
    xdotool key Tab space # "Informações"
    sleep 0.5
    shot "information-tab"
    (($(pixels_differing_below "$PAGE_TOP" "$before" "$shot_path") >= LIST_PIXELS)) ||
        fail "Space on \"Informações\" did not show its page" || return 1
    before=$shot_path
    # Round past "Trocar operador", the chart-kind menu, the pause button and the chart options to
    # "Iniciar Registro".
    xdotool key Tab Tab Tab Tab Tab space
    sleep 0.5
    shot "recording"
    (($(pixels_differing "${RECORD_BAND[@]}" "$before" "$shot_path") >= 100)) ||
        fail "Space on the record button did not start a recording"
}

# With the recording running, Alt+F4 (the window manager's close) asks first; "Salvar" (Alt+S)
# opens the save dialog with the keyboard in it, so the typed name is the file written, and the
# tool ends.
closing_question_saves_through_the_dialog() {
    local csv=$artefacts/ao-fechar
    xdotool key alt+F4
    local question
    question=$(wait_for_window '^Fechar o programa$') || true
    [[ -n $question ]] || fail "no closing question" || return 1
    has_keyboard "$question" || fail "the closing question does not have the keyboard" || return 1
    answer_question "$question" alt+s ||
        fail "\"Salvar\" (Alt+S) did not answer the closing question" || return 1
    answer_file_dialog "$SAVE_DIALOG_TITLE" "$csv" \
        'save dialog after "Salvar" in the closing question' || return 1
    for _ in $(seq 50); do
        kill -0 "$toolkit_pid" 2>/dev/null || break
        sleep 0.1
    done
    [[ $(head -c 6 "$csv.csv" 2>/dev/null) == Placa, ]] ||
        fail "no recording in $csv.csv: what was typed did not reach the save dialog" || return 1
    ! kill -0 "$toolkit_pid" 2>/dev/null || fail "the tool did not end after saving" || return 1
    wait "$toolkit_pid" 2>/dev/null || true
    toolkit_pid=
}

run_scenario() {
    local began=$SECONDS
    # QLX_GUI_SCENARIOS (names separated by blanks) runs only those.
    if [[ -n ${QLX_GUI_SCENARIOS:-} && " $QLX_GUI_SCENARIOS " != *" $1 "* ]]; then
        return 0
    fi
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
# Framed by the window manager, the window is made to fit the screen, title bar included.
for _ in $(seq 50); do
    read -r win_x win_y win_w win_h < <(geometry_of "$window")
    ((win_y > 0 && win_y + win_h <= SCREEN_H)) && break
    sleep 0.2
done
echo "window $window at $win_x,$win_y, $win_w x $win_h on display $DISPLAY"
((win_y > 0 && win_y + win_h <= SCREEN_H && win_w >= SCREEN_W * 99 / 100)) || {
    shot "start"
    echo "FAIL: the framed window ($win_w x $win_h at $win_x,$win_y) does not fit the" \
        "$SCREEN_W x $SCREEN_H screen below its title bar"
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
run_scenario chart_exported_as_png
run_scenario save_sends_exactly_the_edits
run_scenario history_keeps_the_save
run_scenario profile_opened_saved_and_verified
run_scenario enter_in_a_field_saves
# Last before the reconnection, which builds the page again: the refusal's line moves the rows.
run_scenario refused_paste_changes_nothing
run_scenario closing_with_unsent_edits_asks_first
run_scenario restore_question_writes_only_after_restaurar
run_scenario cancel_during_a_silent_connection
run_scenario reconnects_after_silence
run_scenario follows_the_board_unplugged_and_the_next_plugged_in
# Runs the tool again, in bench mode, on two other boards, then as before on the board plugged in
# last: before the keyboard pass, whose recording would meet the other boards.
run_scenario bench_mode_over_two_boards
run_scenario bench_mode_releases_a_silent_board
run_scenario operator_and_order_typed_at_bench_start
run_scenario chart_readout_at_an_out_of_range_sample
run_scenario keyboard_reaches_and_changes_every_control
# Last: it ends the program.
run_scenario closing_question_saves_through_the_dialog
run_scenario check_on_the_demo_board_by_keyboard

if ((${#failed[@]} > 0)); then
    echo "FAILED: ${failed[*]}"
    echo "Screenshots, frame log and program output: $artefacts"
    exit 1
fi
[[ -n ${QLX_GUI_KEEP:-} ]] || rm -rf "$artefacts"
echo "all scenarios passed"
