# shellcheck shell=bash
# Sourced by run_gui_acceptance.sh: the chart at the board's limits, driven through the X server
# like the other scenarios. Uses the helpers and places that script and profile_scenarios.sh
# define (restart_toolkit, wait_in_log).
# shellcheck disable=SC2154 # artefacts, sim, work, win_x… and the tool's paths come from there

readonly CHART_OPTIONS=(670 100) # the chart's options menu, left of the record button
readonly CHART_MIDDLE=(700 330)  # inside the plot, whatever the samples
readonly CHART_CSV_TITLE='^Exportar as amostras do gr'
# The band at the plot's top where the read-out line stands, beside the pointed sample.
readonly READOUT_BAND=(330 140 1000 180)

# Whether the screenshot PICTURE shows TEXT in the read-out band, in the chart's label font
# (DejaVu Sans Bold, 12 px, dark on the light plot): ImageMagick's subimage search for the text
# as it renders it finds a place that differs by less than a fifth (RMSE, 0 to 1); any other
# text there ("-2.5 °C") is too dissimilar. Prints the match.
readout_shows() {
    local picture=$1 text=$2 x y w h band template found
    x=$((win_x + win_w * READOUT_BAND[0] / 1000)) y=$((win_y + win_h * READOUT_BAND[1] / 1000))
    w=$((win_w * (READOUT_BAND[2] - READOUT_BAND[0]) / 1000))
    h=$((win_h * (READOUT_BAND[3] - READOUT_BAND[1]) / 1000))
    band=$artefacts/readout-band.png template=$artefacts/readout-template.png
    convert "$picture" -crop "${w}x${h}+${x}+${y}" +repage "$band"
    convert -background white -fill black -font DejaVu-Sans-Bold -pointsize 12 label:"$text" \
        "$template"
    found=$(compare -metric RMSE -subimage-search "$band" "$template" null: 2>&1 || true)
    echo "$found"
    [[ $found =~ \(([0-9.e-]+)\) ]] && awk -v d="${BASH_REMATCH[1]}" 'BEGIN { exit !(d < 0.2) }'
}

# The tool on a board reading 250 °C on its 0–100 range: every sample is out of range, drawn
# just beyond the range. In "10 minutos", a longer window, the pointer rests on the plot: the
# read-out line says "Fora da faixa" (found in the screenshot: the program shows its text nowhere
# else), never the drawing position as a value; and the chart's samples exported through the
# options menu and the save dialog by keys alone say it in every row. Then the tool runs again
# as before, on the board plugged in before.
chart_readout_at_an_out_of_range_sample() {
    local board_before=$sim_pty hot_pid hot_pty status=0
    "$sim" --frame-log "$artefacts/out-of-range.log" --serial-number KV420000000003 \
        --live-value 250 --sampling-time 1 >"$work/stage/out-of-range.out" \
        2>"$work/stage/out-of-range.err" &
    hot_pid=$!
    for _ in $(seq 50); do
        [[ -s $work/stage/out-of-range.out ]] && break
        sleep 0.1
    done
    hot_pty=$(head -n 1 "$work/stage/out-of-range.out")
    if [[ -c $hot_pty ]]; then
        kill "$toolkit_pid" 2>/dev/null || true
        wait "$toolkit_pid" 2>/dev/null || true
        unplug_usb_port "$work/stage"
        plug_usb_port "$hot_pty" "$work/stage" 23 KV420000000003
        out_of_range_samples_read_and_exported || status=1
    else
        fail "the out-of-range board did not start: $(cat "$work/stage/out-of-range.err")" ||
            status=1
    fi

    # As before, for the scenarios that follow.
    kill "$toolkit_pid" 2>/dev/null || true
    wait "$toolkit_pid" 2>/dev/null || true
    kill "$hot_pid" 2>/dev/null || true
    wait "$hot_pid" 2>/dev/null || true
    unplug_usb_port "$work/stage"
    plug_usb_port "$board_before" "$work/stage" 24 KV420055554444
    local start
    start=$(frame_count)
    restart_toolkit "$artefacts/toolkit-after-chart.out" ||
        fail "the tool's window did not appear after the out-of-range board" || return 1
    wait_for_frames "$start" '^\(i\)$' 2 30 ||
        fail "no polling after the out-of-range board" || return 1
    return "$status"
}

out_of_range_samples_read_and_exported() {
    local csv=$artefacts/fora-da-faixa rows=0 row
    restart_toolkit "$artefacts/toolkit-out-of-range.out" ||
        fail "the tool's window did not appear on the out-of-range board" || return 1
    wait_in_log "$artefacts/out-of-range.log" '^\(i\)$' 4 30 ||
        fail "the out-of-range board was not polled" || return 1
    # The window menu's second item: "10 minutos".
    click_at "${CHART_OPTIONS[@]}"
    sleep 0.5
    xdotool key Down Down Return
    sleep 0.5
    pointer_to "${CHART_MIDDLE[@]}"
    sleep 1.2 # a tick draws the chart again under the pointer
    shot "chart-readout-out-of-range"
    local match
    match=$(readout_shows "$shot_path" "Fora da faixa") ||
        fail "the read-out at the pointer does not say \"Fora da faixa\" (see $shot_path;" \
            "search: $match)" || return 1
    ! match=$(readout_shows "$shot_path" "-2.5 °C") ||
        fail "the read-out gives the drawing position, -2.5 °C, as a value (see $shot_path;" \
            "search: $match)" || return 1
    echo "the read-out says \"Fora da faixa\", not \"-2.5 °C\""

    click_at "${CHART_OPTIONS[@]}"
    sleep 0.5
    xdotool key Up Return # the last item: the samples
    answer_file_dialog "$CHART_CSV_TITLE" "$csv" \
        'save dialog after "Exportar amostras (CSV)..."' || return 1
    for _ in $(seq 50); do
        [[ -s $csv.csv ]] && break
        sleep 0.1
    done
    [[ -s $csv.csv ]] || fail "no file $csv.csv after typing its name in the dialog" || return 1
    [[ $(head -n 1 "$csv.csv" | tr -d '\r') == 'Placa,Tempo,Indicacao,Retransmissao' ]] ||
        fail "the chart's CSV starts with '$(head -n 1 "$csv.csv")'" || return 1
    while IFS= read -r row || [[ -n $row ]]; do
        rows=$((rows + 1))
        row=${row%$'\r'}
        [[ $row =~ ^QLX\ Demo,[0-9]{1,2}:[0-9]{1,2}:[0-9]{1,2},Fora\ da\ faixa,Fora\ da\ faixa$ ]] ||
            fail "the chart's CSV row '$row' does not say \"Fora da faixa\"" || return 1
    done < <(tail -n +2 "$csv.csv")
    ((rows >= 4)) || fail "the chart's CSV has $rows rows for at least 4 samples" || return 1
    echo "the chart's CSV of \"10 minutos\": $rows rows, each \"Fora da faixa\""
}
