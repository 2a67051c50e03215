# shellcheck shell=bash
# Sourced by run_gui_acceptance.sh: the profile buttons and bench mode, driven through the X
# server like the other scenarios. Uses the helpers and places that script defines.
# shellcheck disable=SC2154 # artefacts, win_x… and the tool's paths come from that script

# Two more boards for bench mode, started with the first: A as the simulator starts, B another
# configuration, each with its own serial number and frame log; their terminals go into
# bench_a_pty and bench_b_pty, to be plugged in with plug_usb_port.
bench_a_pty=''
bench_b_pty=''
bench_pids=()
start_bench_boards() {
    local scratch=$1 sim=$2
    "$sim" --frame-log "$artefacts/bench-a.log" --serial-number KV420000000001 --live-value 25 \
        >"$scratch/bench-a.out" 2>"$scratch/bench-a.err" &
    bench_pids+=($!)
    "$sim" --frame-log "$artefacts/bench-b.log" --serial-number KV420000000002 --input C \
        --output G --offset -3 --range-min -10 --range-max 250 --error-signal H \
        --sampling-time 7 --live-value 25 >"$scratch/bench-b.out" 2>"$scratch/bench-b.err" &
    bench_pids+=($!)
    for _ in $(seq 50); do
        [[ -s $scratch/bench-a.out && -s $scratch/bench-b.out ]] && break
        sleep 0.1
    done
    bench_a_pty=$(head -n 1 "$scratch/bench-a.out")
    bench_b_pty=$(head -n 1 "$scratch/bench-b.out")
    [[ -c $bench_a_pty && -c $bench_b_pty ]] || {
        echo "the bench boards did not start: $(cat "$scratch"/bench-?.err)"
        exit 1
    }
}

stop_bench_boards() {
    local pid
    for pid in "${bench_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    bench_pids=()
}

# Waits up to SECONDS until LOG holds at least COUNT lines matching the regular expression.
wait_in_log() {
    local log=$1 pattern=$2 count=$3 seconds=$4 deadline found
    deadline=$((SECONDS + seconds))
    while ((SECONDS <= deadline)); do
        found=$(grep -cE "$pattern" "$log" 2>/dev/null || true)
        ((${found:-0} >= count)) && return 0
        sleep 0.2
    done
    return 1
}

# The profile row under the configuration page's three columns, in thousandths of the window.
readonly OPEN_PROFILE_BUTTON=(58 896)
readonly SAVE_PROFILE_BUTTON=(150 896)

# The verifying read that follows every save.
readonly VERIFYING_READ='(a)(b)(d)(e)(f)(c)(h)(g)'

# A profile opened through "Abrir perfil…": its values fill the page (the board's own name
# stays), the save button sends exactly what differs, and every field is read back; "Salvar
# perfil…" then writes the board's values, the verified ones, as a profile.
profile_opened_saved_and_verified() {
    local profile=$artefacts/aberto.json saved=$artefacts/salvo start writes after
    cat >"$profile" <<'JSON'
{
  "format": "qlx4200-profile",
  "version": 1,
  "inputLetter": "D",
  "outputLetter": "A",
  "offset": 3.75,
  "rangeMin": 0,
  "rangeMax": 100,
  "errorSignal": "min",
  "updateRate": 7,
  "name": "Perfil GUI"
}
JSON
    between_polls || fail "no polls before opening the profile" || return 1
    click_at "${OPEN_PROFILE_BUTTON[@]}"
    answer_file_dialog '^Abrir perfil' "$profile" 'dialog "Abrir perfil"' || return 1
    sleep 1
    shot "profile-opened"
    start=$(frame_count)
    between_polls || fail "polling stopped after the profile was opened" || return 1
    click_at "${SAVE_BUTTON[@]}"
    wait_for_frames "$start" '^\(g\)$' 1 15 || fail "no verifying read after the save" || return 1
    sleep 1.5
    shot "profile-saved"
    writes=$(writes_since "$start")
    # 3.75 as an IEEE-754 single is 40700000; the name is not written without the check box.
    [[ $writes == $'(D40700000)\n(G7)' ]] ||
        fail "the save sent [${writes//$'\n'/ }] instead of [(D40700000) (G7)]" || return 1
    after=$(frames_since "$start" | grep -vE '^\(i\)$|^\([A-H]' | tr -d '\n')
    [[ $after == "$VERIFYING_READ" ]] ||
        fail "after the writes came $after, not the verifying read $VERIFYING_READ" || return 1
    # The save is in the history under the profile's file name and SHA-256.
    local entries sha
    sha=$(sha256sum "$profile" | cut -d ' ' -f 1)
    entries=$("$cli" history --json 2>/dev/null | tr -d ' \n') || true
    [[ $entries == *'"profileName":"aberto.json","profileSha256":"'"$sha"'"'* ]] ||
        fail "the history does not name the profile aberto.json ($sha): $entries" || return 1

    click_at "${SAVE_PROFILE_BUTTON[@]}"
    answer_file_dialog '^Salvar perfil' "$saved" 'dialog "Salvar perfil"' || return 1
    for _ in $(seq 50); do
        [[ -s $saved.json ]] && break
        sleep 0.1
    done
    [[ -s $saved.json ]] || fail "no file $saved.json after \"Salvar perfil…\"" || return 1
    local key
    for key in '"format": "qlx4200-profile"' '"offset": 3.75' '"updateRate": 7' \
        '"name": "QLX Demo"' '"inputLetter": "D"' '"readBy": "qlx4200-toolkit'; do
        grep -qF "$key" "$saved.json" || fail "the saved profile lacks $key" || return 1
    done
}

# The colour of the window's pixel at thousandths (X, Y) of the screenshot PICTURE, as #RRGGBB.
pixel_at() {
    local x=$((win_x + win_w * $2 / 1000)) y=$((win_y + win_h * $3 / 1000))
    convert "$1[1x1+$x+$y]" -depth 8 txt:- | grep -oE '#[0-9A-F]{6}' | head -n 1
}

readonly BENCH_BAND=(5 10)       # the band's top left corner, left of its text
readonly BAND_VERIFIED='#2E7D32' # "configurada e verificada"

# Waits up to 30 s for the connection page's button; NAME names the screenshots.
wait_for_connection_page() {
    local found=() _
    for _ in $(seq 60); do
        shot "$1"
        read -r -a found < <(button_rows "$shot_path"; echo)
        ((${#found[@]} == 2 && found[1] - found[0] >= 20)) && return 0
        sleep 0.5
    done
    return 1
}

# Starts the tool again, after the one running, with ARGUMENTS; its output goes into OUT.
restart_toolkit() {
    local out=$1 window
    shift
    kill "$toolkit_pid" 2>/dev/null || true
    wait "$toolkit_pid" 2>/dev/null || true
    XDG_DATA_HOME=$artefacts/data QT_QPA_PLATFORM=xcb LD_PRELOAD=$shim "$toolkit" "$@" >"$out" 2>&1 &
    toolkit_pid=$!
    window=$(wait_for_window '^QLX-4200 Toolkit' 30) || true
    [[ -n $window ]]
}

# qlx4200-toolkit --bench: board A is configured and verified as the tool connects to it at
# start-up; it is unplugged (its terminal hangs up, its port leaves /dev and /sys), board B, with
# another serial number, is plugged into the same socket, and the tool connects it by itself and
# configures and verifies it with no click; each only with the fields that differ, the name left
# alone. Then the tool runs again as before, on the board that was plugged in before bench mode.
bench_mode_over_two_boards() {
    local profile=$artefacts/bancada.json writes board_before=$sim_pty
    cat >"$profile" <<'JSON'
{
  "format": "qlx4200-profile",
  "version": 1,
  "input": "Termopar tipo J",
  "inputLetter": "C",
  "outputLetter": "G",
  "offset": 1.25,
  "rangeMin": -10,
  "rangeMax": 250,
  "errorSignal": "max",
  "updateRate": 5,
  "name": "Bancada"
}
JSON
    kill "$toolkit_pid" 2>/dev/null || true
    wait "$toolkit_pid" 2>/dev/null || true
    unplug_usb_port "$work/stage"
    plug_usb_port "$bench_a_pty" "$work/stage" 20 KV420000000001
    restart_toolkit "$artefacts/toolkit-bench.out" --bench "$profile" ||
        fail "the tool's window did not appear in bench mode" || return 1

    # The question before the first board: board A is read, nothing is written before the answer.
    local question
    question=$(wait_for_window '^Modo bancada$' 30) || true
    [[ -n $question ]] || fail "no question before bench mode's first board" || return 1
    sleep 1 # a write sent before the answer would show now
    writes=$(grep -E '^\([A-H]' "$artefacts/bench-a.log" | tr -d '\n') || true
    [[ -z $writes ]] || fail "board A got $writes before the question was answered" || return 1
    answer_question "$question" alt+i ||
        fail "\"Iniciar modo bancada\" (Alt+I) did not answer the question" || return 1
    answer_on_duty '' '' 'before board A' || return 1

    # Board A: the start-up read, then the writes and the verifying read, with no click.
    wait_in_log "$artefacts/bench-a.log" '^\(g\)$' 2 30 ||
        fail "board A was not verified after its writes" || return 1
    sleep 1
    shot "bench-a"
    writes=$(grep -E '^\([A-H]' "$artefacts/bench-a.log" | tr -d '\n')
    [[ $writes == '(AC)(BG)(D3FA00000)(EC1200000)(F437A0000)(CH)(G5)' ]] ||
        fail "board A got $writes" || return 1
    [[ $(pixel_at "$shot_path" "${BENCH_BAND[@]}") == "$BAND_VERIFIED" ]] ||
        fail "the band is not green after board A (see $shot_path)" || return 1

    # A is pulled out: the port is lost at once and the connection-failure page shows.
    kill -USR2 "${bench_pids[0]}"
    unplug_usb_port "$work/stage"
    wait_for_connection_page "bench-a-gone" ||
        fail "no connection page after board A was unplugged" || return 1

    # B into the same socket: connected, configured and verified by itself.
    plug_usb_port "$bench_b_pty" "$work/stage" 21 KV420000000002
    wait_in_log "$artefacts/bench-b.log" '^\(g\)$' 2 30 ||
        fail "board B was not verified after its writes, with no click" || return 1
    sleep 1
    shot "bench-b"
    writes=$(grep -E '^\([A-H]' "$artefacts/bench-b.log" | tr -d '\n')
    [[ $writes == '(D3FA00000)(G5)' ]] || fail "board B got $writes" || return 1
    [[ $(pixel_at "$shot_path" "${BENCH_BAND[@]}") == "$BAND_VERIFIED" ]] ||
        fail "the band is not green after board B (see $shot_path)" || return 1
    [[ -z $(button_rows "$shot_path") ]] ||
        fail "the connection page is still shown with board B on the bench" || return 1

    # As before bench mode, for the scenarios that follow.
    kill -USR2 "${bench_pids[1]}"
    unplug_usb_port "$work/stage"
    plug_usb_port "$board_before" "$work/stage" 22 KV420055554444
    local start
    start=$(frame_count)
    restart_toolkit "$artefacts/toolkit-after-bench.out" ||
        fail "the tool's window did not appear after bench mode" || return 1
    wait_for_frames "$start" '^\(i\)$' 2 30 || fail "no polling after bench mode" || return 1
}
