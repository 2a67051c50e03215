# shellcheck shell=bash
# Sourced by run_gui_acceptance.sh: "Cancelar" during a connection to a board that does not
# answer, driven through the X server like the other scenarios. Uses the helpers and places that
# script defines.
# shellcheck disable=SC2154 # artefacts, frames, sim_pid, toolkit_pid… come from that script

# Waits up to SECONDS for the connection-failure page's blue "Reconectar" button; its rows go
# into reconnect_rows.
reconnect_rows=()
wait_for_reconnect_button() {
    local _
    for _ in $(seq "$1"); do
        shot "$2"
        read -r -a reconnect_rows < <(button_rows "$shot_path"; echo)
        ((${#reconnect_rows[@]} == 2 && reconnect_rows[1] - reconnect_rows[0] >= 20)) && return 0
        sleep 1
    done
    return 1
}

# Whether the tool holds the board's port open (its terminal, under either name).
holds_the_port() {
    local fd
    for fd in "/proc/$toolkit_pid/fd/"*; do
        case $(readlink "$fd" 2>/dev/null) in
            /dev/ttyACM0 | "$sim_pty") return 0 ;;
        esac
    done
    return 1
}

# The board falls silent: the connection-failure page. "Reconectar" starts an attempt ("Aguarde",
# the command and attempt in progress), and "Cancelar", reached by Tab and pressed by Space, ends
# it: no command reaches the board after the one in flight, the tool lets go of the port once
# that command's wait is over, and the page is back with its "Reconectar". The board answers
# again and "Reconectar" connects as usual.
cancel_during_a_silent_connection() {
    local start clicked cancelled_at
    kill -USR1 "$sim_pid"
    # The poll's three attempts of 5 s, then the page.
    wait_for_reconnect_button 30 "silent-before-cancel" ||
        fail "no \"Reconectar\" button 30 s after the board fell silent" || return 1
    sleep 1
    start=$(frame_count)
    xdotool mousemove $((win_x + win_w / 2)) \
        $((win_y + (reconnect_rows[0] + reconnect_rows[1]) / 2)) click 1
    wait_for_frames "$start" '.' 1 5 || fail "\"Reconectar\" sent nothing to the board" ||
        return 1
    sleep 1
    shot "connecting-silent"
    [[ -z $(button_rows "$shot_path") ]] ||
        fail "no attempt (\"Aguarde\") shown after \"Reconectar\"" || return 1
    clicked=$(frame_count)
    xdotool key Tab space
    sleep 0.5
    cancelled_at=$(frame_count)
    grep -q 'Connection attempt cancelled' "$artefacts/toolkit.out" ||
        fail "Tab and Space did not reach \"Cancelar\"" || return 1
    # Past the wait of the command in flight (5 s) and more: nothing else is sent.
    sleep 7
    shot "after-cancel"
    ((cancelled_at - clicked <= 1)) ||
        fail "commands were sent as \"Cancelar\" was pressed: $(frames_since "$clicked")" ||
        return 1
    (($(frame_count) == cancelled_at)) ||
        fail "commands sent after \"Cancelar\": $(frames_since "$cancelled_at" | tr '\n' ' ')" ||
        return 1
    ! holds_the_port || fail "the port is still open after \"Cancelar\"" || return 1
    [[ -n $(button_rows "$shot_path") ]] ||
        fail "the connection-failure page's \"Reconectar\" is not back after \"Cancelar\"" ||
        return 1

    kill -USR1 "$sim_pid" # answers again from its next frame
    wait_for_reconnect_button 5 "answering-again" ||
        fail "no \"Reconectar\" to connect again with" || return 1
    start=$(frame_count)
    xdotool mousemove $((win_x + win_w / 2)) \
        $((win_y + (reconnect_rows[0] + reconnect_rows[1]) / 2)) click 1
    wait_for_frames "$start" '^\(k\)$' 1 15 || fail "no configuration read after the cancel" ||
        return 1
    wait_for_frames "$start" '^\(i\)$' 2 10 || fail "polling did not resume after the cancel" ||
        return 1
}
