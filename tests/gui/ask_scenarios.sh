# shellcheck shell=bash
# Sourced by run_gui_acceptance.sh: the questions asked before writing to the board, driven
# through the X server like the other scenarios. Uses the helpers and places that script defines.
# shellcheck disable=SC2154 # artefacts, win_x… and the tool's paths come from that script

# "Restaurar como encontrado" on the newest write first shows what would change and sends no
# define command; "Restaurar" (Alt+R) then writes it back, and the history box closes.
restore_question_writes_only_after_restaurar() {
    local start box question
    click_at "${NAV_DISPOSITIVO[@]}"
    sleep 0.5
    click_at "${HISTORY_BUTTON[@]}"
    box=$(wait_for_window '^Histórico da placa') || true
    [[ -n $box ]] || fail "no history box after \"Histórico\"" || return 1
    sleep 0.5
    # The table has the keyboard: Down selects a row of the newest write; then a click on
    # "Restaurar como encontrado", beside "Exportar CSV…" under the table.
    xdotool key Down
    sleep 0.3
    start=$(frame_count)
    local x y h
    read -r x y _ h < <(geometry_of "$box")
    xdotool mousemove $((x + 203)) $((y + h - 22)) click 1
    question=$(wait_for_window '^Restaurar como encontrado$') || true
    shot "restore-question"
    [[ -n $question ]] || fail "no question after \"Restaurar como encontrado\"" || return 1
    sleep 1 # a write sent before the answer would show now
    [[ -z $(writes_since "$start") ]] ||
        fail "written before \"Restaurar\": $(writes_since "$start" | tr '\n' ' ')" || return 1
    answer_question "$question" alt+r || fail "\"Restaurar\" (Alt+R) did not answer" || return 1
    wait_for_frames "$start" '^\([A-H]' 1 10 ||
        fail "nothing was written after \"Restaurar\"" || return 1
    wait_for_no_window '^Histórico da placa' ||
        fail "the history box stayed open after the restore" || return 1
    sleep 1.5 # the verifying read
    click_at "${NAV_INDICACAO[@]}"
    sleep 0.5
}

# A real field edited (the offset's place; the refusal's line above may have moved the rows to
# the next field), then Alt+F4 (the window manager's close): the closing question comes first
# and sends nothing; "Voltar" (Alt+V) keeps the window and the edit, which the save button then
# sends as usual.
closing_with_unsent_edits_asks_first() {
    local start question
    start=$(frame_count)
    click_at "${OFFSET_FIELD[@]}"
    xdotool key ctrl+a
    xdotool type --delay 30 4.5
    sleep 0.3
    xdotool key alt+F4
    question=$(wait_for_window '^Fechar o programa$') || true
    shot "closing-with-edits"
    [[ -n $question ]] || fail "no question on closing with an unsent edit" || return 1
    has_keyboard "$question" || fail "the closing question does not have the keyboard" || return 1
    sleep 1 # a write sent before the answer would show now
    [[ -z $(writes_since "$start") ]] ||
        fail "written before an answer: $(writes_since "$start" | tr '\n' ' ')" || return 1
    answer_question "$question" alt+v || fail "\"Voltar\" (Alt+V) did not answer" || return 1
    sleep 0.5
    kill -0 "$toolkit_pid" 2>/dev/null || fail "the tool ended after \"Voltar\"" || return 1
    [[ -z $(writes_since "$start") ]] ||
        fail "written after \"Voltar\": $(writes_since "$start" | tr '\n' ' ')" || return 1
    click_at "${SAVE_BUTTON[@]}"
    wait_for_frames "$start" '^\([A-H]' 1 10 || true
    sleep 1.5 # the verifying read
    # 4.5 as an IEEE-754 single is 40900000.
    [[ $(writes_since "$start") =~ ^\([A-H]40900000\)$ ]] ||
        fail "the kept edit was not the one saved: $(writes_since "$start" | tr '\n' ' ')"
}
