# shellcheck shell=bash
# Sourced by run_gui_acceptance.sh: the measurement check on the demo board, driven through the X
# server by keys alone like the other scenarios. Uses the helpers and places that script defines.
# shellcheck disable=SC2154 # artefacts, the tool's paths and toolkit_pid come from that script

# Waits up to SECONDS for the file dialog whose title matches TITLE, pressing Return every 1.5 s
# meanwhile: Return records each point once it is stable (and does nothing before), and on the
# result page presses the button that has the keyboard: the offset correction when one is offered
# (then the points as left), otherwise "Salvar certificado…".
return_until_window() {
    local title=$1 seconds=$2 deadline found
    deadline=$((SECONDS + seconds))
    while ((SECONDS <= deadline)); do
        found=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1) || true
        [[ -n $found ]] && return 0
        xdotool key Return
        sleep 1.5
    done
    return 1
}

# qlx4200-toolkit --demo on its device tab: Alt+V opens "Verificar medição…" with the keyboard in
# the plan; the plan is typed and started by keys, each point is recorded with Return while the
# demo board's input follows the value to apply, and "Salvar certificado…" saves the certificate
# through the dialog, whose text pdftotext reads: the title, the reference, the board and the
# verdict.
check_on_the_demo_board_by_keyboard() {
    local window dialog certificate=$artefacts/certificado text
    export QLX_DEMO_PAGE=1 # the device tab, whose Alt+V opens the check
    restart_toolkit "$artefacts/toolkit-check.out" --demo ||
        fail "the demo's window did not appear" || return 1
    unset QLX_DEMO_PAGE
    window=$(wait_for_window '^QLX-4200 Toolkit' 30) || true
    [[ -n $window ]] || fail "no demo window" || return 1
    xdotool windowactivate "$window" 2>/dev/null || true
    has_keyboard "$window" || fail "the demo's window does not have the keyboard" || return 1
    sleep 2 # a few polls of the demo board
    xdotool key alt+v
    dialog=$(wait_for_window '^Verificar medição') || true
    shot "check-plan"
    [[ -n $dialog ]] || fail "Alt+V on the device tab opened no check" || return 1
    has_keyboard "$dialog" || fail "the check does not have the keyboard" || return 1

    # From the points field: the points, past their unit and the tolerance's kind to its value,
    # the samples, past the stability's limit and band to the reference, then Return.
    xdotool key ctrl+a
    xdotool type --delay 30 '0, 50, 100'
    xdotool key Tab Tab Tab ctrl+a
    xdotool type --delay 30 '0.5'
    xdotool key Tab ctrl+a
    xdotool type --delay 30 '3'
    xdotool key Tab Tab Tab
    xdotool type --delay 30 'Calibrador GUI'
    xdotool key Tab
    xdotool type --delay 30 'CAL-GUI-7'
    xdotool key Tab
    xdotool type --delay 30 '2099-12-31'
    xdotool key Tab
    xdotool type --delay 30 '0,05 C'
    shot "check-plan-typed"
    xdotool key Return
    sleep 1
    shot "check-first-point"

    return_until_window '^Salvar o certificado' 120 ||
        fail "no certificate dialog after recording every point with Return" || return 1
    answer_file_dialog '^Salvar o certificado' "$certificate" \
        'dialog "Salvar certificado…"' || return 1
    for _ in $(seq 50); do
        [[ -s $certificate.pdf ]] && break
        sleep 0.1
    done
    shot "check-certificate-saved"
    [[ -s $certificate.pdf ]] || fail "no file $certificate.pdf after the dialog" || return 1
    text=$(pdftotext -layout "$certificate.pdf" - 2>/dev/null) ||
        fail "pdftotext could not read $certificate.pdf" || return 1
    local expected
    for expected in 'Certificado de verificação' 'Calibrador GUI' 'CAL-GUI-7' 'KV420012345678' \
        'Aprovad'; do
        [[ $text == *"$expected"* ]] || fail "the certificate lacks \"$expected\": $text" ||
            return 1
    done
    xdotool key Escape # a finished check closes at once
    wait_for_no_window '^Verificar medição' || fail "the check stayed open after Esc" || return 1
}
