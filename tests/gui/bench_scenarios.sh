# shellcheck shell=bash
# Sourced by run_gui_acceptance.sh: bench mode meeting a board that never answers, driven through
# the X server like the other scenarios. Uses the helpers and places that script and
# profile_scenarios.sh define.
# shellcheck disable=SC2154 # artefacts, sim, shim, win_x… come from those scripts

readonly BAND_FAILED='#C62828' # the band's red: what failed, or a board that does not answer

# The diagnostic log of the tool started by restart_toolkit (its data folder is the artefacts').
bench_diagnostic_log() {
    find "$artefacts/data" -name diagnostico.log -print -quit 2>/dev/null
}

# qlx4200-toolkit --bench with no board in the socket: the question before the first board comes
# and is answered "Iniciar modo bancada" (Alt+I). A board that never answers is plugged in: the
# tool connects it by itself, and after its first command's three attempts of 5 s lets it go,
# instead of the 33 attempts of a normal connection. The band turns red, and the diagnostic log
# names the board by its port as not answering. Then the tool runs again as before, on the board
# that was plugged in before.
bench_mode_releases_a_silent_board() {
    local status=0 silent_pid silent_frames=$artefacts/bench-silent.log
    "$sim" --frame-log "$silent_frames" --serial-number KV420000000009 --go-away-after 0 \
        >"$work/stage/bench-silent.out" 2>"$work/stage/bench-silent.err" &
    silent_pid=$!
    releases_a_silent_board_steps "$silent_frames" || status=1
    kill "$silent_pid" 2>/dev/null || true
    wait "$silent_pid" 2>/dev/null || true
    return "$status"
}

releases_a_silent_board_steps() {
    local silent_frames=$1 board_before=$sim_pty silent_pty question log logged_before
    for _ in $(seq 50); do
        [[ -s $work/stage/bench-silent.out ]] && break
        sleep 0.1
    done
    silent_pty=$(head -n 1 "$work/stage/bench-silent.out")
    [[ -c $silent_pty ]] || fail "the silent board did not start" || return 1

    cat >"$artefacts/bancada-silenciosa.json" <<'JSON'
{
  "format": "qlx4200-profile",
  "version": 1,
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
    log=$(bench_diagnostic_log)
    logged_before=0
    [[ -z $log ]] || logged_before=$(wc -l <"$log")
    restart_toolkit "$artefacts/toolkit-bench-silent.out" --bench \
        "$artefacts/bancada-silenciosa.json" ||
        fail "the tool's window did not appear in bench mode" || return 1

    question=$(wait_for_window '^Modo bancada$' 30) || true
    shot "bench-question"
    [[ -n $question ]] || fail "no question before bench mode's first board" || return 1
    has_keyboard "$question" || fail "the bench question does not have the keyboard" || return 1
    answer_question "$question" alt+i ||
        fail "\"Iniciar modo bancada\" (Alt+I) did not answer the question" || return 1
    answer_on_duty '' '' 'before the silent board' || return 1

    plug_usb_port "$silent_pty" "$work/stage" 23 KV420000000009
    # Three attempts of 5 s at the first command, then the port is let go.
    local released=
    for _ in $(seq 60); do
        log=$(bench_diagnostic_log)
        if [[ -n $log ]] && tail -n "+$((logged_before + 1))" "$log" |
            grep -q 'Bench band: Placa em /dev/ttyACM0 não responde; porta liberada'; then
            released=yes
            break
        fi
        sleep 0.5
    done
    shot "bench-silent"
    [[ -n $released ]] ||
        fail "the diagnostic log does not name the silent board on /dev/ttyACM0 as not answering" ||
        return 1
    [[ $(pixel_at "$shot_path" "${BENCH_BAND[@]}") == "$BAND_FAILED" ]] ||
        fail "the band is not red with the silent board (see $shot_path)" || return 1
    sleep 6 # a second command, or a fourth attempt, would have come by now
    local sent
    sent=$(tr -d '\n' <"$silent_frames")
    [[ $sent == '(a)(a)(a)' ]] ||
        fail "the silent board got $sent, not only its first command's three attempts" || return 1
    echo "silent board released after $(grep -c . "$silent_frames") frames"

    # As before bench mode, for the scenarios that follow.
    unplug_usb_port "$work/stage"
    plug_usb_port "$board_before" "$work/stage" 24 KV420055554444
    local start
    start=$(frame_count)
    restart_toolkit "$artefacts/toolkit-after-silent-bench.out" ||
        fail "the tool's window did not appear after bench mode" || return 1
    wait_for_frames "$start" '^\(i\)$' 2 30 || fail "no polling after bench mode" || return 1
}
