#!/bin/bash
# The key s in the real window: the title says "saved NAME-1.png" after the
# table's lasting note, the file in the viewer's directory is byte for byte
# curview-render's picture of the same keys, and the passing note goes by
# itself while no key is pressed, the keys working on meanwhile; a second s
# takes the next number. Run under an X server of its own (with_xvfb.sh).
#   save_test.sh CURVIEW RENDER WINDOW_TOOL WORK_DIRECTORY
set -u
source "$(dirname "${BASH_SOURCE[0]}")/viewer_lib.sh"
curview=$1 render=$2 tool=$3
window_test_begin "$4"
cd "$work" || exit 1
printf 'x,rain,sun\n1,40,2\n2,,3\n3,20,6\n4,10,8\n' > rainfall.csv

# Waits at most SECONDS for the window's title to be TITLE exactly; answers 0 when it is.
wait_for_title() {
    local tries=$(($2 * 20)) i
    for ((i = 0; i < tries; i++)); do
        [ "$(xdotool getwindowname "$window" 2> /dev/null)" = "$1" ] && return 0
        sleep 0.05
    done
    return 1
}

if start_viewer save '^curview - rainfall\.csv \(1 gap\)$' "$curview" rainfall.csv; then
    focus_window save
    xdotool key F8 s
    wait_for_title "curview - rainfall.csv (1 gap; saved rainfall-1.png)" 10 ||
        fail "save: the title is '$(xdotool getwindowname "$window")', not the saved note"
    "$render" rainfall.csv F8 -o render-1.png 2> /dev/null || fail "save: curview-render failed"
    cmp -s rainfall-1.png render-1.png || fail "save: rainfall-1.png differs from curview-render's picture"
    # The keys work while the note stands, and the screen is theirs.
    xdotool key F7
    expect_render_screen save-keys rainfall.csv F8 F7
    started=$(now_ms)
    wait_for_title "curview - rainfall.csv (1 gap)" 10 || fail "save: the passing note did not go"
    waited=$(($(now_ms) - started))
    [ "$waited" -le 3500 ] || fail "save: the passing note stood $waited ms after the next key"
    xdotool key s
    wait_for_title "curview - rainfall.csv (1 gap; saved rainfall-2.png)" 10 || fail "save: no second save"
    "$render" rainfall.csv F8 F7 -o render-2.png 2> /dev/null
    cmp -s rainfall-2.png render-2.png || fail "save: rainfall-2.png differs from curview-render's picture"
    cmp -s rainfall-1.png render-1.png || fail "save: rainfall-1.png changed"
    xdotool key Escape
    expect_end save 10
    if [ "$(cat save.err)" != "curview: rainfall.csv: 1 empty value drawn as a gap" ]; then
        fail "save: standard error holds more than the table's report:"
        cat save.err
    fi
fi
window_test_end "save test"
